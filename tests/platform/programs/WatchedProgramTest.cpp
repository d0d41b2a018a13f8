/*
 * Starts real programs through WatchedProgram and checks both sides of the bargain: we learn how a
 * program ended, yet neither side holds on to the other. A start that fails is reported at once as
 * a null pointer, while the end of a started program arrives later as a signal carrying success or
 * failure. The remaining tests look at what is shared across the start: child processes, the
 * output streams and open descriptors.
 */
#include "platform/programs/WatchedProgram.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::WatchedProgram;

// A program that keeps running and leaves our output alone.
const QString kQuietSleep = QStringLiteral("exec sleep 30 >/dev/null 2>&1");

TEST(WatchedProgram, StartsAtOnceAndReportsTheEndLater)
{
    struct Case {
        const char* program;
        QStringList arguments;
        bool succeeded;
    };
    const Case cases[] = {
        {"true", {}, true},
        {"false", {}, false},
        {"sh", {"-c", "kill -9 $$"}, false},
        {"sh", {"-c", "test \"$1\" = 'a b; $(id)'", "sh", "a b; $(id)"}, true},  // no shell in between
    };
    for (const Case& c : cases) {
        WatchedProgram* program = WatchedProgram::start(QString::fromUtf8(c.program), c.arguments, nullptr);
        ASSERT_NE(program, nullptr) << c.program;
        // The spy is attached after start has returned, so this relies on the end being reported
        // from the event loop and not from within start.
        QSignalSpy ended(program, &WatchedProgram::ended);
        ASSERT_TRUE(ended.wait(10000)) << c.program;
        EXPECT_EQ(ended.takeFirst().at(0).toBool(), c.succeeded) << c.program << " " << c.arguments.join(' ').toStdString();
    }
}

TEST(WatchedProgram, WhatCannotBeExecutedIsNotStarted)
{
    QTemporaryDir folder;
    // Found and executable, but its interpreter is missing: exec fails.
    const QString broken = folder.filePath(QStringLiteral("broken"));
    QFile script(broken);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/no/such/interpreter\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_EQ(WatchedProgram::start(QStringLiteral("no-such-program-here"), {}, nullptr), nullptr);
    EXPECT_EQ(WatchedProgram::start(broken, {}, nullptr), nullptr);
}

TEST(WatchedProgram, AProgramThatKeepsRunningNeitherHoldsUsNorBecomesOurs)
{
    QElapsedTimer clock;
    clock.start();
    WatchedProgram* program = WatchedProgram::start(QStringLiteral("sh"), {QStringLiteral("-c"), kQuietSleep}, nullptr);
    // The program sleeps for 30 seconds, so staying under 2 shows that start did not wait for it.
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_NE(program, nullptr);
    // Its watcher belongs to init; nothing is left for us to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    delete program;
}

TEST(WatchedProgram, OurOutputEndsWithUsNotWithTheProgramsWatcher)
{
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        int output[2];
        ASSERT_EQ(::pipe(output), 0);
        // The pipe takes the place of the stream during the start, so whatever start creates
        // inherits it. The program itself writes to /dev/null, and our own copies are closed
        // afterwards, so a write end still open would belong to the watcher.
        const int ours = ::dup(stream);
        ::dup2(output[1], stream);
        ::close(output[1]);
        WatchedProgram* program = WatchedProgram::start(QStringLiteral("sh"), {QStringLiteral("-c"), kQuietSleep}, nullptr);
        ::dup2(ours, stream);
        ::close(ours);
        ASSERT_NE(program, nullptr);
        // End of file within seconds: no process of ours holds the pipe any more.
        pollfd end{output[0], POLLIN, 0};
        ASSERT_EQ(::poll(&end, 1, 5000), 1) << "descriptor " << stream;
        char byte = 0;
        // Zero bytes read means end of file; poll alone would also return 1 for data waiting in
        // the pipe.
        EXPECT_EQ(::read(output[0], &byte, 1), 0) << "descriptor " << stream;
        ::close(output[0]);
        delete program;
    }
}

TEST(WatchedProgram, TheProgramInheritsNoneOfOurFiles)
{
    // A descriptor left open across exec, as a library might leave one.
    const int inherited = ::fcntl(STDERR_FILENO, F_DUPFD, 200);
    ASSERT_GE(inherited, 200);
    // The shell tests its own descriptor table and exits with 0 when the number is absent, so
    // ended carries true when nothing leaked.
    const QString probe = QStringLiteral("test ! -e /proc/self/fd/%1").arg(inherited);
    WatchedProgram* program = WatchedProgram::start(QStringLiteral("sh"), {QStringLiteral("-c"), probe}, nullptr);
    ASSERT_NE(program, nullptr);
    QSignalSpy ended(program, &WatchedProgram::ended);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_TRUE(ended.takeFirst().at(0).toBool());
    ::close(inherited);
}

}  // namespace
