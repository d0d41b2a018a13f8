#include "platform/programs/OpenWebPage.h"

#include "platform/programs/ExecLine.h"
#include "platform/programs/HtmlHandler.h"
#include "platform/programs/ShellOpen.h"
#include "platform/programs/WatchedProgram.h"

#include <QCoreApplication>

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

bool StartRegisteredCommand(const QString& registeredCommand, const QString& address)
{
    const std::optional<QStringList> command = BuildWebCommand(registeredCommand, address);
    if (!command)
        return false;
    QStringList arguments = *command;
    const QString program = arguments.takeFirst();
    return platform::WatchedProgram::start(program, arguments, QCoreApplication::instance()) != nullptr;
}

bool OpenWithRegisteredProgram(const QString& address)
{
    return StartRegisteredCommand(platform::registeredHtmlCommand(), address);
}

// After the desktop's opener has failed, from the event loop: nothing may
// wait here, the window has to keep answering.
void OpenWithRegisteredProgramLater(const QString& address)
{
    platform::queryRegisteredHtmlCommand(QCoreApplication::instance(), [address](const QString& registeredCommand) {
        StartRegisteredCommand(registeredCommand, address);
    });
}

}  // namespace

QString CutAtAddressPlaceholder(const QString& registeredCommand)
{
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
    arguments->append(address);
    return arguments;
}

bool OpenWebPage(const QString& address, int showCommand)
{
    static_cast<void>(showCommand);
    if (address.isEmpty())
        return false;
    // The opener's start is the answer; a failure it reports later still
    // brings the registered program, without anyone waiting for it.
    if (platform::shellOpen(address, QCoreApplication::instance(), [address] { OpenWithRegisteredProgramLater(address); }))
        return true;
    return OpenWithRegisteredProgram(address);
}
