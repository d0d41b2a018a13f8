#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

// Starting a program that may hand its work on and exit at once, or stay in
// the foreground for as long as the user uses what it opened (a desktop
// opener without a full desktop runs the browser itself). Whether it started
// is known at once, from its exec; how it ended arrives later through the
// event loop. We never wait for it, never tie its life to ours, and it
// inherits none of our open files.
namespace platform {

class WatchedProgram : public QObject {
    Q_OBJECT
public:
    // Starts `program` (looked up on PATH unless it is a path) with
    // `arguments` as its argument vector, never through a shell. Null when
    // it could not be run: not found, or its exec failed. The object belongs
    // to `parent` and deletes itself once it has reported the end.
    static WatchedProgram* start(const QString& program, const QStringList& arguments, QObject* parent);
    ~WatchedProgram() override;
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

signals:
    // How the program ended: true for exit status 0. Not sent when the
    // process watching it was killed before it could tell.
    void ended(bool succeeded);

private:
    WatchedProgram(int reportFd, QObject* parent);
    void readReport();

    int m_reportFd;
    QSocketNotifier m_notifier;
};

}  // namespace platform
