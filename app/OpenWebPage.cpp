/*
 * Opens an address through the desktop first and, when that reports failure, through the command
 * registered for HTML. That command is cut at its address placeholder, split into a program and
 * its arguments, and given the address as the last argument. Whatever the command holds after the
 * placeholder is dropped.
 */
#include "app/OpenWebPage.h"

#include "platform/ExecLine.h"
#include "platform/HtmlHandler.h"
#include "platform/ShellOpen.h"

#include <QProcess>

#include <array>

namespace {

constexpr std::array<const char*, 4> kFieldCodes{"%u", "%U", "%f", "%F"};

// The first place any of the codes stands, in the given form; -1 if none.
qsizetype FirstPlaceholder(const QString& command, bool quoted)
{
    qsizetype first = -1;
    for (const char* code : kFieldCodes) {
        const QString form = quoted ? QStringLiteral("\"%1\"").arg(QLatin1String(code)) : QLatin1String(code);
        const qsizetype at = command.indexOf(form);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    return first;
}

bool OpenWithRegisteredProgram(const QString& address)
{
    const std::optional<QStringList> command = BuildWebCommand(platform::registeredHtmlCommand(), address);
    if (!command)
        return false;
    QStringList arguments = *command;
    // BuildWebCommand refuses an empty split and then adds the address, so the list holds at least
    // two entries here.
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

}  // namespace

QString CutAtAddressPlaceholder(const QString& registeredCommand)
{
    // The quoted form is tried first so that the cut falls before the opening quote; a bare search
    // in viewer "%u" would leave that quote unmatched at the end.
    qsizetype at = FirstPlaceholder(registeredCommand, true);
    if (at < 0)
        at = FirstPlaceholder(registeredCommand, false);
    return at < 0 ? registeredCommand : registeredCommand.left(at);
}

std::optional<QStringList> BuildWebCommand(const QString& registeredCommand, const QString& address)
{
    const QString cut = CutAtAddressPlaceholder(registeredCommand);
    // The length the joined command line would have: cut, a space, the address.
    if (cut.size() + 1 + address.size() > kMaxWebCommandLength)
        return std::nullopt;
    std::optional<QStringList> arguments = platform::splitExecLine(cut);
    if (!arguments || arguments->isEmpty())
        return std::nullopt;
    // Added after the split, the address stays one argument even when it contains spaces or
    // quotes.
    arguments->append(address);
    return arguments;
}

bool OpenWebPage(const QString& address, int showCommand)
{
    static_cast<void>(showCommand);
    if (address.isEmpty())
        return false;
    return platform::shellOpen(address) || OpenWithRegisteredProgram(address);
}
