#include "platform/programs/WatchedProgram.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// What the watcher writes to the report pipe when the program has ended.
constexpr char kSucceeded = '0';
constexpr char kFailed = '1';

// The forked processes below may only make async-signal-safe calls.

void tell(int fd, char what)
{
    [[maybe_unused]] const auto written = ::write(fd, &what, 1);
}

void closeRange(unsigned first, unsigned last)
{
    if (first > last)
        return;
    if (::close_range(first, last, 0) == 0)
        return;
    for (unsigned fd = first; fd <= std::min(last, 65535u); ++fd)
        ::close(static_cast<int>(fd));
}

// The watcher lives as long as the program; holding our files (the
// display connection above all) would keep them open after we have gone.
void closeAllBut(int first, int second)
{
    unsigned next = 3;
    for (const int keep : {std::min(first, second), std::max(first, second)}) {
        const auto kept = static_cast<unsigned>(keep);
        if (kept < next)
            continue;
        closeRange(next, kept - 1);
        next = kept + 1;
    }
    closeRange(next, ~0u);
}

// The watcher says nothing itself: whoever reads our output (a pipe, a test
// runner) must see its end when we end, not when the program does.
void releaseStandardFiles()
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        ::dup2(null, fd);
    if (null > STDERR_FILENO)
        ::close(null);
}

// Forks the program, tells `startedFd` only when its exec failed (the pipe
// closes on a successful exec), waits for its end and writes the verdict to
// `reportFd`.
[[noreturn]] void watch(const char* path, char* const* argv, int startedFd, int reportFd)
{
    closeAllBut(startedFd, reportFd);
    const pid_t child = ::fork();
    if (child < 0) {
        tell(startedFd, 1);
        ::_exit(1);
    }
    if (child == 0) {
        ::execv(path, argv);
        tell(startedFd, 1);
        ::_exit(127);
    }
    ::close(startedFd);
    releaseStandardFiles();
    int status = 0;
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    tell(reportFd, reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kSucceeded : kFailed);
    ::_exit(0);
}

// The first fork only forks the watcher and ends, so the watcher belongs to
// init and we have nobody to reap later.
[[noreturn]] void detachWatcher(const char* path, char* const* argv, int startedFd, int reportFd)
{
    const pid_t watcher = ::fork();
    if (watcher == 0)
        watch(path, argv, startedFd, reportFd);
    if (watcher < 0)
        tell(startedFd, 1);
    ::_exit(0);
}

ssize_t readByte(int fd, char& byte)
{
    ssize_t got = 0;
    do {
        got = ::read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got;
}

}  // namespace

WatchedProgram* WatchedProgram::start(const QString& program, const QStringList& arguments, QObject* parent)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return nullptr;

    // Everything the children need is prepared before fork().
    const QByteArray path = QFile::encodeName(found);
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    int started[2];
    int report[2];
    if (::pipe2(started, O_CLOEXEC) != 0)
        return nullptr;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(started[0]);
        ::close(started[1]);
        return nullptr;
    }
    const pid_t middle = ::fork();
    if (middle == 0)
        detachWatcher(path.constData(), argv.data(), started[1], report[1]);
    ::close(started[1]);
    ::close(report[1]);
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // End of file once every copy of the write end is gone: the program's
    // at its exec, the others when their holders end or let go.
    char failed = 0;
    const ssize_t got = middle > 0 ? readByte(started[0], failed) : -1;
    ::close(started[0]);
    if (got != 0) {
        ::close(report[0]);
        return nullptr;
    }
    return new WatchedProgram(report[0], parent);
}

WatchedProgram::WatchedProgram(int reportFd, QObject* parent)
    : QObject(parent), m_reportFd(reportFd), m_notifier(reportFd, QSocketNotifier::Read)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &WatchedProgram::readReport);
}

WatchedProgram::~WatchedProgram()
{
    m_notifier.setEnabled(false);
    ::close(m_reportFd);
}

void WatchedProgram::readReport()
{
    m_notifier.setEnabled(false);
    char verdict = 0;
    if (readByte(m_reportFd, verdict) == 1)
        emit ended(verdict == kSucceeded);
    deleteLater();
}

}  // namespace platform
