/*
 * Asks xdg-mime which desktop entry handles HTML and reads that entry's command. The waiting and
 * the callback variant share the query, the parsing and the lookup, and differ in how they learn
 * that the process ended. In both, a failure of any step comes out as an empty string.
 */
#include "platform/programs/HtmlHandler.h"

#include "platform/programs/DesktopEntry.h"

#include <QProcess>
#include <QTimer>

namespace platform {
namespace {

constexpr int kQueryTimeoutMs = 3000;

void startQuery(QProcess& query)
{
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")},
                QIODevice::ReadOnly);
}

// Several ids may be listed; the first is the default.
QString defaultEntryOf(QProcess& query)
{
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    const QString output = QString::fromLocal8Bit(query.readAllStandardOutput());
    // "a.desktop;b.desktop" gives "a.desktop".
    return output.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed();
}

QString commandOfEntry(const QString& id)
{
    if (id.isEmpty())
        return {};
    const QString file = findDesktopEntry(id);
    return file.isEmpty() ? QString() : desktopEntryExec(file);
}

}  // namespace

QString defaultHtmlDesktopEntry()
{
    QProcess query;
    startQuery(query);
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        // Lets the killed process finish before `query` is destroyed.
        query.waitForFinished(kQueryTimeoutMs);
        return {};
    }
    return defaultEntryOf(query);
}

QString registeredHtmlCommand()
{
    return commandOfEntry(defaultHtmlDesktopEntry());
}

void queryRegisteredHtmlCommand(QObject* context, std::function<void(const QString&)> done)
{
    auto* query = new QProcess(context);
    QObject::connect(query, &QProcess::finished, query, [query, done] {
        done(commandOfEntry(defaultEntryOf(*query)));
        query->deleteLater();
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [query, done](QProcess::ProcessError error) {
        // A process that failed to start emits no finished signal, so it is answered here. Other
        // errors, such as the kill on timeout, are followed by finished; answering them here too
        // would call `done` twice.
        if (error != QProcess::FailedToStart)
            return;
        done({});
        query->deleteLater();
    });
    // A query that hangs ends as a failed one.
    QTimer::singleShot(kQueryTimeoutMs, query, [query] { query->kill(); });
    // Started after the connections are made, so that an early failure is not missed.
    startQuery(*query);
}

}  // namespace platform
