/*
 * Asks xdg-mime for the default text/html desktop id, then looks up that entry's file and its Exec
 * line; a failed query or an unfound entry gives an empty string.
 */
#include "platform/HtmlHandler.h"

#include "platform/DesktopEntry.h"

#include <QProcess>

namespace platform {
namespace {

constexpr int kQueryTimeoutMs = 3000;

}  // namespace

QString defaultHtmlDesktopEntry()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")},
                QIODevice::ReadOnly);
    // Also false when xdg-mime cannot start; a hung one blocks the caller for up to 3 s, then up
    // to 3 s more after the kill.
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(kQueryTimeoutMs);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    // Several ids may be listed; the first is the default.
    const QString output = QString::fromLocal8Bit(query.readAllStandardOutput());
    // "a.desktop;b.desktop" gives "a.desktop"; empty output stays empty.
    return output.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
}

QString registeredHtmlCommand()
{
    const QString id = defaultHtmlDesktopEntry();
    if (id.isEmpty())
        return {};
    const QString file = findDesktopEntry(id);
    return file.isEmpty() ? QString() : desktopEntryExec(file);
}

}  // namespace platform
