#include "platform/ProgramVerdict.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Exit codes of the watcher process, which reports on the program for us.
enum WatcherCode : int { kSucceeded = 0, kFailed = 1, kStillRunning = 2, kNotStarted = 3 };

// Runs in the forked watcher: only async-signal-safe calls from here on.
[[noreturn]] void watch(const char* path, char* const* argv, int waitMs)
{
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        ::_exit(kNotStarted);
    const pid_t child = ::fork();
    if (child < 0)
        ::_exit(kNotStarted);
    if (child == 0) {
        ::execv(path, argv);
        const char failed = 1;
        [[maybe_unused]] const auto written = ::write(started[1], &failed, 1);
        ::_exit(127);
    }
    // Our end of the pipe reads end-of-file once the program has exec'd.
    ::close(started[1]);
    char failed = 0;
    ssize_t got = 0;
    do {
        got = ::read(started[0], &failed, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1)
        ::_exit(kNotStarted);

    const timespec step{0, 10'000'000};
    for (int waited = 0; waited < waitMs; waited += 10) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kSucceeded : kFailed);
        ::nanosleep(&step, nullptr);
    }
    // Our exit hands the program to init, which reaps it.
    ::_exit(kStillRunning);
}

ProgramVerdict fromWatcherStatus(int status)
{
    if (!WIFEXITED(status))
        return ProgramVerdict::NotStarted;
    switch (WEXITSTATUS(status)) {
    case kSucceeded:
        return ProgramVerdict::Succeeded;
    case kFailed:
        return ProgramVerdict::Failed;
    case kStillRunning:
        return ProgramVerdict::StillRunning;
    default:
        return ProgramVerdict::NotStarted;
    }
}

}  // namespace

ProgramVerdict runForVerdict(const QString& program, const QStringList& arguments, int waitMs)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return ProgramVerdict::NotStarted;

    // Everything the watcher needs is prepared before fork(): after it only
    // async-signal-safe calls are allowed.
    const QByteArray path = QFile::encodeName(found);
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    const pid_t watcher = ::fork();
    if (watcher < 0)
        return ProgramVerdict::NotStarted;
    if (watcher == 0)
        watch(path.constData(), argv.data(), waitMs);
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(watcher, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    return reaped == watcher ? fromWatcherStatus(status) : ProgramVerdict::NotStarted;
}

}  // namespace platform
