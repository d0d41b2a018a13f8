/*
 * Picks the distribution's name out of os-release text. Each key is looked up as a whole line's
 * assignment, its value is unquoted, and an absent or empty result moves on to the next choice.
 */
#include "platform/system/OsRelease.h"

#include <QList>

namespace platform {
namespace {

// The value assigned to key on a line of its own, or a null array.
QByteArray assignedValue(const QByteArray& fileText, const QByteArray& key)
{
    const QByteArray prefix = key + '=';
    const QList<QByteArray> lines = fileText.split('\n');
    for (const QByteArray& rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace

// A quote character of the other kind is kept as text, so "it's" in double quotes gives it's.
// Outside single quotes a backslash is dropped and the next byte taken literally; one at the very
// end stays.
QString unquoteOsReleaseValue(const QByteArray& value)
{
    QByteArray text;
    char quote = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < value.size()) {
            text += value[++i];
        } else {
            text += c;
        }
    }
    return QString::fromUtf8(text);
}

QString osReleaseName(const QByteArray& fileText)
{
    for (const char* key : {"PRETTY_NAME", "NAME"}) {
        const QByteArray value = assignedValue(fileText, key);
        if (!value.isNull()) {
            const QString name = unquoteOsReleaseValue(value);
            if (!name.isEmpty())
                return name;
        }
    }
    return QStringLiteral("Linux");
}

} // namespace platform
