/*
 * Splits a command string into arguments with one scan over its characters, then resolves field
 * codes in each finished argument. Because splitting comes first, resolving a code cannot move an
 * argument's borders. A quoting error discards the whole result, not just the argument it is in.
 */
#include "platform/programs/ExecLine.h"

namespace platform {
namespace {

bool isEscapableInQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// "%%" gives '%', any other "%x" gives nothing.
QString expandFieldCodes(const QString& argument)
{
    QString expanded;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        // "50%%" becomes "50%", "--url=%u" becomes "--url=", and a lone '%' at the end is dropped.
        if (argument.at(i) != u'%') {
            expanded += argument.at(i);
        } else if (i + 1 < argument.size()) {
            if (argument.at(++i) == u'%')
                expanded += u'%';
        }
    }
    return expanded;
}

bool isFieldCode(const QString& argument)
{
    return argument.size() == 2 && argument.at(0) == u'%' && argument.at(1) != u'%';
}

}  // namespace

std::optional<QStringList> splitExecLine(const QString& exec)
{
    QStringList arguments;
    QString current;
    // Kept apart from `current` being empty, so that "" in the command still yields an empty
    // argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                // A closing quote does not end the argument: a"b c"d gives the single argument ab
                // cd.
                quoted = false;
            } else if (c == u'\\') {
                if (i + 1 >= exec.size() || !isEscapableInQuotes(exec.at(i + 1)))
                    return std::nullopt;
                current += exec.at(++i);
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    QStringList expanded;
    for (const QString& argument : arguments) {
        // Quotes are gone by now, so a quoted "%u" is dropped like a bare one. Expanding it
        // instead would leave an empty argument behind.
        if (!isFieldCode(argument))
            expanded << expandFieldCodes(argument);
    }
    return expanded;
}

}  // namespace platform
