/*
 * Starts real child processes and checks that one copy per instance name goes on while later ones
 * are refused and the first copy's window is raised. A test reads the lines a ProbeProcess prints,
 * which also puts the steps in order: exceeded, then ready once the window listens, then raised
 * when another copy asked for it. TableAccess looks into the shared InstanceBlock under the same
 * mutex as the copies. The other tests cover killed, stopped, windowless and simultaneous copies,
 * and folders that cannot hold the shared files.
 */
#include "ProbeProcess.h"
#include "support/QtPrinting.h"
#include "support/RuntimeSandbox.h"

#include "app/COXInstanceManager.h"
#include "app/InstanceBlock.h"
#include "platform/instances/NamedMutex.h"
#include "platform/instances/NamedSection.h"
#include "platform/files/RuntimeFolder.h"
#include "platform/instances/WindowRaiseRequest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The size of the whole section; TableAccess maps just the InstanceBlock at its start.
constexpr std::size_t kSectionSize = 65536;

// A test's own view of the shared table, taken the way every copy takes it.
class TableAccess {
public:
    // Opens the section under the mutex, so that it cannot cut into another copy's start or exit.
    // A missing table is created, which existed() then tells. While the object lives, it counts as
    // a user of the section and keeps it from being discarded.
    explicit TableAccess(const QString& name)
        : m_mutex(COXInstanceManager::InstanceListMutexName(name)), m_name(name)
    {
        platform::NamedMutexLocker guard(m_mutex);
        m_section = std::make_unique<platform::NamedSection>(COXInstanceManager::FileMapName(name), kSectionSize, guard);
    }
    ~TableAccess()
    {
        platform::NamedMutexLocker guard(m_mutex);
        // Closed here under the mutex, before the members are destroyed, because the last user to
        // close also discards the table.
        m_section->close(guard);
    }

    bool existed() const { return m_section->alreadyExisted(); }
    std::size_t size() const { return m_section->size(); }

    InstanceBlock read()
    {
        // Stays all zeros if mapping fails, because the assertion in change() returns from
        // change() alone.
        InstanceBlock copy{};
        change([&](InstanceBlock& block) { std::memcpy(&copy, &block, sizeof copy); });
        return copy;
    }

    // Runs work on the live block while the mutex is held; the reference is invalid once work
    // returns. It returns nothing because ASSERT_NE can only be used in a void function.
    template <typename Work>
    void change(Work work)
    {
        void* view = m_section->map(sizeof(InstanceBlock));
        ASSERT_NE(view, nullptr);
        {
            // The inner block ends the lock before the view is unmapped, so the mutex is held just
            // for the work itself.
            platform::NamedMutexLocker lock(m_mutex);
            work(*static_cast<InstanceBlock*>(view));
        }
        platform::NamedSection::unmap(view, sizeof(InstanceBlock));
    }

private:
    platform::NamedMutex m_mutex;
    QString m_name;
    std::unique_ptr<platform::NamedSection> m_section;
};

// Reads the table once and lets go of it. As opening creates a missing table, the check on
// existed() is what tells a running copy's table from a new one.
InstanceBlock peek(const QString& name)
{
    TableAccess access(name);
    EXPECT_TRUE(access.existed()) << "the table should be held by a running copy";
    return access.read();
}

// Callers pass an n beyond the count, so the comparison also shows that the slots after the last
// copy are zero. It must not exceed kInstanceSlots.
std::vector<std::uint32_t> ids(const InstanceBlock& block, std::uint32_t n)
{
    return {block.processIds, block.processIds + n};
}

std::uint32_t pidOf(const ProbeProcess& probe)
{
    return static_cast<std::uint32_t>(probe.pid());
}

// The process id in the line proves that the answer comes from this very copy.
QString exceededLine(bool exceeded, const ProbeProcess& probe)
{
    return QStringLiteral("exceeded=%1 pid=%2").arg(int(exceeded)).arg(probe.pid());
}

class InstanceManagerTest : public ::testing::Test {
protected:
    // Test name and process id keep tests and parallel runs out of each other's tables, while all
    // copies within one test get the same name.
    QString instanceName() const
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("Lumora Test %1 %2").arg(QString::fromLatin1(test->name())).arg(QCoreApplication::applicationPid());
    }
    QString sectionFile() const
    {
        return RuntimeSandbox::objectPath(COXInstanceManager::FileMapName(instanceName()));
    }

    // GoogleTest makes a new fixture for each test, so each one starts with a sandbox of its own.
    RuntimeSandbox m_sandbox;
};

TEST_F(InstanceManagerTest, SecondStartRestoresAndActivatesTheFirstWindowAndEnds)
{
    for (const char* state : {"maximized", "minimized"}) {
        SCOPED_TRACE(state);
        // The state is part of the name, so each pass has its own table.
        const QString name = instanceName() + QLatin1String(state);
        ProbeProcess first({name, QStringLiteral("--window=%1").arg(QLatin1String(state))});
        ASSERT_EQ(first.readLine(), exceededLine(false, first));
        // Waiting for this line makes sure that the window exists and listens before the second
        // copy starts.
        ASSERT_EQ(first.readLine(), QStringLiteral("ready listening=1 state=%1").arg(QLatin1String(state)));
        {
            // Confined to a block, since an access still open at the end would keep the table file
            // after the first copy has quit.
            TableAccess table(name);
            EXPECT_TRUE(table.existed());
            EXPECT_EQ(table.size(), kSectionSize);
            const InstanceBlock block = table.read();
            EXPECT_EQ(block.maximumAllowed, 1u);
            EXPECT_EQ(block.count, 1u);
            EXPECT_EQ(ids(block, 2), (std::vector<std::uint32_t>{pidOf(first), 0}));
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With this variable removed, the token expected below can only come from
        // DESKTOP_STARTUP_ID.
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("second-start_TIME1234"));
        ProbeProcess second({name}, environment);
        EXPECT_EQ(second.readLine(), exceededLine(true, second));
        EXPECT_TRUE(second.waitForExit());
        EXPECT_EQ(second.exitCode(), 0);

        // Both a maximized and a minimized window report the normal state once raised.
        EXPECT_EQ(first.readLine(), QStringLiteral("raised state=normal token=second-start_TIME1234"));
        const InstanceBlock after = peek(name);
        EXPECT_EQ(after.count, 1u);
        // The refused copy has left no entry behind.
        EXPECT_EQ(ids(after, 2), (std::vector<std::uint32_t>{pidOf(first), 0}));

        EXPECT_TRUE(first.quit());
        EXPECT_FALSE(QFileInfo::exists(RuntimeSandbox::objectPath(COXInstanceManager::FileMapName(name))))
            << "the last copy discards the table";
    }
}

TEST_F(InstanceManagerTest, RemovalFromTheMiddleKeepsTheOrder)
{
    ProbeProcess first({instanceName()});
    ASSERT_EQ(first.readLine(), exceededLine(false, first));
    // With --stay a refused copy remains registered, which is how the table gets three entries.
    ProbeProcess second({instanceName(), QStringLiteral("--stay"), QStringLiteral("--no-activate")});
    ASSERT_EQ(second.readLine(), exceededLine(true, second));
    ProbeProcess third({instanceName(), QStringLiteral("--stay"), QStringLiteral("--no-activate")});
    ASSERT_EQ(third.readLine(), exceededLine(true, third));
    EXPECT_EQ(ids(peek(instanceName()), 4), (std::vector<std::uint32_t>{pidOf(first), pidOf(second), pidOf(third), 0}));

    ASSERT_TRUE(second.quit());
    const InstanceBlock block = peek(instanceName());
    EXPECT_EQ(block.count, 2u);
    // The third id moves up into the freed slot, and the slot it leaves becomes zero.
    EXPECT_EQ(ids(block, 4), (std::vector<std::uint32_t>{pidOf(first), pidOf(third), 0, 0}));
}

TEST_F(InstanceManagerTest, FullTableRefusesTheNewCopyAndStaysUnchanged)
{
    // Ids above the kernel's largest process id belong to nobody, so the
    // refused copy finds no window to raise.
    constexpr std::uint32_t kNoProcess = 5'000'000;
    // Kept open for the whole test: no real process stands behind the entries, so closing it would
    // discard the table.
    TableAccess table(instanceName());
    ASSERT_FALSE(table.existed());
    // No copy has set up this new table, so it has to be initialised before ids are registered.
    table.change([](InstanceBlock& block) {
        InitialiseInstanceBlock(block);
        for (std::uint32_t i = 0; i < kInstanceSlots; ++i)
            RegisterInstance(block, kNoProcess + i);
    });

    ProbeProcess late({instanceName(), QStringLiteral("--no-activate")});
    EXPECT_EQ(late.readLine(), exceededLine(true, late));
    EXPECT_TRUE(late.waitForExit());

    const InstanceBlock block = table.read();
    EXPECT_EQ(block.count, kInstanceSlots);
    EXPECT_EQ(block.processIds[0], kNoProcess);
    // With the first and last ids in place and the count at the limit, the late copy has neither
    // replaced an entry nor gone past the end.
    EXPECT_EQ(block.processIds[kInstanceSlots - 1], kNoProcess + kInstanceSlots - 1);
}

TEST_F(InstanceManagerTest, KilledCopiesLeaveTheMutexUsableAndTheLastOneAFreshTable)
{
    ProbeProcess first({instanceName()});
    ASSERT_EQ(first.readLine(), exceededLine(false, first));
    ProbeProcess second({instanceName(), QStringLiteral("--stay"), QStringLiteral("--no-activate")});
    ASSERT_EQ(second.readLine(), exceededLine(true, second));
    // Noted now because the table is compared with these ids after the processes have been killed.
    const std::uint32_t firstPid = pidOf(first);
    const std::uint32_t secondPid = pidOf(second);

    // A copy killed while it holds the instance-list mutex.
    const QByteArray lockPath = QFile::encodeName(
        RuntimeSandbox::objectPath(COXInstanceManager::InstanceListMutexName(instanceName()) + QStringLiteral(".lock")));
    // Carries one byte from the child, telling whether it got the lock.
    int locked[2];
    ASSERT_EQ(::pipe(locked), 0);
    // The child makes only system calls and never returns into the test; the path it opens was
    // prepared before the fork.
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Bounded, so a lock that is never free fails the test instead of
        // hanging it.
        const int fd = ::open(lockPath.constData(), O_RDWR);
        bool held = false;
        for (int attempt = 0; fd >= 0 && !held && attempt < 500; ++attempt) {
            // The child opened the file itself, so its lock competes with those of the copies, and
            // the kernel drops it when the child dies. With 20 ms between them, 500 attempts last
            // about 10 seconds.
            held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!held)
                ::usleep(20'000);
        }
        // Sends x when the lock is held and n when it is not, then keeps the lock by sleeping
        // until killed.
        [[maybe_unused]] const auto written = ::write(locked[1], held ? "x" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char signal = 0;
    // Blocks until the child has reported, so the kill happens while the lock is held.
    const auto got = ::read(locked[0], &signal, 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Checked only after the child has been killed and reaped, so a failure here leaves no process
    // behind.
    ASSERT_EQ(got, 1);
    ASSERT_EQ(signal, 'x') << "the holder could not take the mutex";

    // Killed without its destruction, the first copy stays in the table
    // while the second still uses it.
    first.killHard();
    // This read takes the mutex too, so it also shows that the killed holder did not leave it
    // locked.
    EXPECT_EQ(ids(peek(instanceName()), 3), (std::vector<std::uint32_t>{firstPid, secondPid, 0}));
    ProbeProcess refused({instanceName(), QStringLiteral("--no-activate")});
    EXPECT_EQ(refused.readLine(), exceededLine(true, refused));
    EXPECT_TRUE(refused.waitForExit());

    // Once the last user is gone, killed or not, the next start begins afresh.
    second.killHard();
    ProbeProcess next({instanceName()});
    EXPECT_EQ(next.readLine(), exceededLine(false, next));
    const InstanceBlock block = peek(instanceName());
    EXPECT_EQ(block.maximumAllowed, 1u);
    // Both killed copies' ids are gone, although neither copy could remove its own.
    EXPECT_EQ(ids(block, 3), (std::vector<std::uint32_t>{pidOf(next), 0, 0}));
    ::close(locked[0]);
    ::close(locked[1]);
}

// An exclusive lock on a file that probes wait on with a shared one.
class Gate {
public:
    // Creates the file if needed and takes the lock at once, so a Gate must exist before the
    // probes that are to wait on it. The lock belongs to the open file; O_CLOEXEC keeps started
    // probes from inheriting the descriptor and holding the gate shut.
    explicit Gate(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        ::flock(m_fd, LOCK_EX);
    }
    // Opens the gate even when an assertion leaves the test early, so probes are not left waiting.
    ~Gate() { open(); }
    // A copy would close the same descriptor twice.
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    void open()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Lets the destructor call open() again after an explicit call without closing anything
        // twice.
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST_F(InstanceManagerTest, CopiesStartedTogetherLeaveExactlyOneRunning)
{
    constexpr int kCopies = 16;
    // Rounds 0 and 2 run freely; round 1 is the one that holds the copies before the check.
    constexpr int kRounds = 3;
    const QString startGate = m_sandbox.path() + QStringLiteral("/start");
    const QString checkGate = m_sandbox.path() + QStringLiteral("/check");
    // Odd rounds also hold every copy between registering and asking, and
    // keep the refused ones registered: every copy then asks while all are
    // in the table, which is when deciding by count alone would end them all.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const bool holdBeforeCheck = round % 2 == 1;
        Gate start(startGate);
        Gate check(checkGate);
        QStringList arguments{instanceName(), QStringLiteral("--barrier=") + startGate,
                              QStringLiteral("--no-activate")};
        if (holdBeforeCheck)
            arguments << QStringLiteral("--check-barrier=") + checkGate << QStringLiteral("--stay");
        std::vector<std::unique_ptr<ProbeProcess>> copies;
        for (int i = 0; i < kCopies; ++i)
            copies.push_back(std::make_unique<ProbeProcess>(arguments));
        // All 16 copies must be waiting before the gate opens; otherwise early ones would finish
        // before the rest had started.
        for (auto& copy : copies)
            ASSERT_EQ(copy->readLine(), QStringLiteral("waiting"));
        start.open();
        if (holdBeforeCheck) {
            for (auto& copy : copies)
                ASSERT_EQ(copy->readLine(), QStringLiteral("registered"));
            // All copies are registered and none has asked yet, which is the case the held round
            // is for.
            EXPECT_EQ(peek(instanceName()).count, std::uint32_t{kCopies});
        }
        // Does nothing for the copies in an even round, as they were not told to wait on this
        // gate.
        check.open();

        int goingOn = 0;
        for (auto& copy : copies) {
            const QString line = copy->readLine();
            ASSERT_TRUE(line.startsWith(QLatin1String("exceeded="))) << qPrintable(line);
            if (line == exceededLine(false, *copy))
                ++goingOn;
        }
        EXPECT_EQ(goingOn, 1);
        for (auto& copy : copies)
            EXPECT_TRUE(copy->quit());
        // The rounds share one instance name, so a table left over would change the next round.
        EXPECT_FALSE(QFileInfo::exists(sectionFile()));
    }
}

TEST_F(InstanceManagerTest, FirstCopyInThisProcessGoesOnAndLeavesNoTrace)
{
    {
        COXInstanceManager manager(instanceName(), 0);
        EXPECT_FALSE(manager.CheckInstanceLimit(true));
        // Opens the section a second time in this same process while the manager still holds it.
        const InstanceBlock block = peek(instanceName());
        EXPECT_EQ(block.count, 1u);
        EXPECT_EQ(block.processIds[0], static_cast<std::uint32_t>(QCoreApplication::applicationPid()));
    }
    // The block has ended, so the manager is destroyed and, as the last user, has discarded the
    // table.
    EXPECT_FALSE(QFileInfo::exists(sectionFile()));
}

TEST_F(InstanceManagerTest, WithoutASectionTheCheckLetsTheStartGoOn)
{
    // A directory at this path makes opening the section file fail. The check must then answer
    // false, so that trouble with the table does not stop the program from starting.
    ASSERT_TRUE(QDir().mkpath(sectionFile()));  // a folder where the file should be
    COXInstanceManager manager(instanceName(), 0);
    EXPECT_FALSE(manager.CheckInstanceLimit(true));
}

TEST_F(InstanceManagerTest, ABusyFirstCopyDoesNotStallANewStart)
{
    ProbeProcess first({instanceName(), QStringLiteral("--window=normal")});
    ASSERT_EQ(first.readLine(), exceededLine(false, first));
    ASSERT_EQ(first.readLine(), QStringLiteral("ready listening=1 state=normal"));
    // A stopped process stays registered and its socket still exists, but it answers nothing until
    // it is continued.
    ASSERT_EQ(::kill(static_cast<pid_t>(first.pid()), SIGSTOP), 0);

    QElapsedTimer clock;
    clock.start();
    ProbeProcess second({instanceName()});
    EXPECT_EQ(second.readLine(5000), exceededLine(true, second));
    EXPECT_TRUE(second.waitForExit(5000));
    // Covers the whole life of the second copy, so it may not wait for an answer from the stopped
    // one.
    EXPECT_LT(clock.elapsed(), 5000);

    // The request waits for the first copy, which answers once it runs again.
    ::kill(static_cast<pid_t>(first.pid()), SIGCONT);
    EXPECT_EQ(first.readLine(), QStringLiteral("raised state=normal token="));
}

TEST_F(InstanceManagerTest, TheFirstCopyOfAFreshTableClearsSocketsNobodyAnswersOn)
{
    ProbeProcess killed({instanceName(), QStringLiteral("--window=normal")});
    ASSERT_EQ(killed.readLine(), exceededLine(false, killed));
    ASSERT_EQ(killed.readLine(), QStringLiteral("ready listening=1 state=normal"));
    // Worked out before the kill, as the path depends on the process id.
    const QString left = platform::windowRaiseSocketPath(instanceName(), killed.pid());
    killed.killHard();
    ASSERT_TRUE(QFileInfo::exists(left));
    // Someone listening, though in no table, keeps their socket.
    QLocalServer alive;
    // This id also belongs to no process, so the socket can survive only because someone answers
    // on it, not because its owner is found running.
    const QString alivePath = platform::windowRaiseSocketPath(instanceName(), 4'999'998);
    ASSERT_TRUE(alive.listen(alivePath));

    ProbeProcess next({instanceName()});
    EXPECT_EQ(next.readLine(), exceededLine(false, next));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(alivePath));
}

// Runs a copy to its end: what it wrote to standard output, and its own
// lines on standard error (Qt's warnings about the same folders left out).
struct Finished {
    QString output;
    QStringList errors;
};

Finished runToEnd(const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ProbeProcess::program(), arguments);
    process.closeWriteChannel();  // a copy that goes on ends once it has asked
    EXPECT_TRUE(process.waitForFinished(20000));
    // Keeping only lines that begin with "Lumora " also drops the empty piece after the last line
    // break.
    const QStringList errors = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'));
    return {QString::fromLocal8Bit(process.readAllStandardOutput()),
            errors.filter(QRegularExpression(QStringLiteral("^Lumora ")))};
}

// A user other than the one running the tests, made for the purpose when
// the tests run as root; 0 when there is none.
uid_t otherUser()
{
    // Creating an account and giving a folder away both need root.
    if (::geteuid() != 0)
        return 0;
    const char* name = "lumora-test-other";
    // An account from an earlier run is used again.
    if (!::getpwnam(name))
        QProcess::execute(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                                      QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                                      QString::fromLatin1(name)});
    // Looked up again because useradd may have failed; the result is then 0 and the calling test
    // is skipped.
    const passwd* entry = ::getpwnam(name);
    return entry ? entry->pw_uid : 0;
}

// With XDG_RUNTIME_DIR set to `runtime` (unset when empty), a copy starts
// and a second one is still refused, quietly.
void expectStartAndRule(const QString& name, const QString& runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (runtime.isEmpty())
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // It has a window and keeps running, so the second copy has something to raise and ends as
    // refused.
    ProbeProcess first({name, QStringLiteral("--window=normal")}, environment);
    EXPECT_EQ(first.readLine(), exceededLine(false, first));
    const Finished second = runToEnd({name}, environment);
    EXPECT_TRUE(second.output.startsWith(QLatin1String("exceeded=1 "))) << qPrintable(second.output);
    // Falling back to another folder must not print a message as long as the rule still works.
    EXPECT_EQ(second.errors, QStringList());
    EXPECT_TRUE(first.quit());
}

TEST_F(InstanceManagerTest, ARuntimeFolderThatIsNotTheUsersAloneNeitherStopsTheStartNorTheRule)
{
    QTemporaryDir elsewhere;
    const QString ours = elsewhere.filePath(QStringLiteral("ours"));
    const QString link = elsewhere.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkdir(ours));
    // The target is private to the user, so in the second case only the symbolic link can be the
    // objection.
    ASSERT_EQ(::chmod(QFile::encodeName(ours).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(ours, link));
    // Writable for everyone, which is the condition for the first case.
    ASSERT_EQ(::chmod(QFile::encodeName(m_sandbox.path()).constData(), 0777), 0);
    {
        SCOPED_TRACE("open to others");
        expectStartAndRule(instanceName(), m_sandbox.path());
    }
    {
        SCOPED_TRACE("a symbolic link to a folder of ours");
        expectStartAndRule(instanceName(), link);
    }
    {
        SCOPED_TRACE("not set");
        expectStartAndRule(instanceName(), {});
    }
}

TEST_F(InstanceManagerTest, ARuntimeFolderTakenByAnotherUserDoesNotStopTheStart)
{
    const uid_t other = otherUser();
    if (other == 0)
        GTEST_SKIP() << "a second user can only be made when the tests run as root";
    QTemporaryDir elsewhere;
    const QByteArray taken = QFile::encodeName(elsewhere.filePath(QStringLiteral("taken")));
    ASSERT_EQ(::mkdir(taken.constData(), 0700), 0);
    // The mode is already private, so the owner is the only thing wrong with this folder.
    ASSERT_EQ(::chown(taken.constData(), other, other), 0);
    expectStartAndRule(instanceName(), QFile::decodeName(taken));
    // The copies met in the cache folder; nothing of theirs is in the other user's.
    EXPECT_TRUE(QDir(QFile::decodeName(taken)).isEmpty());
    EXPECT_TRUE(QFileInfo(m_sandbox.cachePath() + QStringLiteral("/lumora")).isDir());
}

TEST_F(InstanceManagerTest, WithoutAnySafeFolderCopiesStartWithoutTheRuleAndSaySoOnce)
{
    // Opens the runtime folder and the cache folder that would replace it, so no place is left for
    // the shared files.
    for (const QString& folder : {m_sandbox.path(), m_sandbox.cachePath()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    ProbeProcess first({instanceName()});
    EXPECT_EQ(first.readLine(), exceededLine(false, first));

    const Finished second = runToEnd({instanceName()}, environment);
    // Without a shared table the second copy cannot see the first, so it goes on as well.
    EXPECT_TRUE(second.output.startsWith(QLatin1String("exceeded=0 "))) << qPrintable(second.output);
    // The whole list is compared: exactly one line, naming each folder with its reason, the
    // runtime folder first.
    EXPECT_EQ(second.errors, QStringList{QStringLiteral("Lumora starts without its one-copy rule: %1: open to other users; %2: open to other users")
                                     .arg(m_sandbox.path(), m_sandbox.cachePath())});
    EXPECT_TRUE(first.quit());
}

// A copy still starting up has its window shown in time, and the new start
// waits for it rather than open a second window.
TEST_F(InstanceManagerTest, ANewStartWaitsForACopyStillStartingUp)
{
    // Registers at once but shows its window only after 1500 ms, so the second copy finds an entry
    // without a window.
    ProbeProcess first({instanceName(), QStringLiteral("--window=normal"), QStringLiteral("--window-after=1500")});
    ASSERT_EQ(first.readLine(), exceededLine(false, first));

    ProbeProcess second({instanceName()});
    EXPECT_EQ(second.readLine(), exceededLine(true, second));
    EXPECT_TRUE(second.waitForExit());
    // The order of the two lines shows that the window came up first and was raised afterwards.
    EXPECT_EQ(first.readLine(), QStringLiteral("ready listening=1 state=normal"));
    EXPECT_EQ(first.readLine(), QStringLiteral("raised state=normal token="));
}

// A registered copy that never shows a window (hung, or a stale id) keeps
// nobody out: after the wait the start goes on and says why; a later start
// then finds that copy's window, not the hung one's.
TEST_F(InstanceManagerTest, ACopyWithoutAWindowLocksNobodyOut)
{
    // Started without --window, so it is registered but never has anything to raise.
    ProbeProcess hung({instanceName()});
    ASSERT_EQ(hung.readLine(), exceededLine(false, hung));

    QElapsedTimer clock;
    clock.start();
    const Finished alone = runToEnd({instanceName(), QStringLiteral("--window-wait=1000")});
    // The start may go on only after the full wait of 1000 ms, which the message below gives as
    // 1.0 s.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(alone.output.startsWith(QLatin1String("exceeded=0 "))) << qPrintable(alone.output);
    EXPECT_EQ(alone.errors, QStringList{QStringLiteral("Lumora starts although a copy is registered as running: "
                                                       "no window of process %1 came within 1.0 s")
                                            .arg(hung.pid())});

    // Goes on beside the hung copy after its own shorter wait, and stays registered behind it.
    ProbeProcess beside({instanceName(), QStringLiteral("--window=normal"), QStringLiteral("--window-wait=500")});
    ASSERT_EQ(beside.readLine(), exceededLine(false, beside));
    ASSERT_EQ(beside.readLine(), QStringLiteral("ready listening=1 state=normal"));
    clock.restart();
    ProbeProcess later({instanceName()});
    EXPECT_EQ(later.readLine(), exceededLine(true, later));
    EXPECT_TRUE(later.waitForExit());
    // Waiting for the hung copy, first in the table, would use up the whole default wait; ending
    // sooner shows that the other copy's window was found.
    EXPECT_LT(clock.elapsed(), qint64{COXInstanceManager::DefaultWindowWait.count()});
    EXPECT_EQ(beside.readLine(), QStringLiteral("raised state=normal token="));
    // The hung copy keeps its entry, and the refused one has added none.
    EXPECT_EQ(ids(peek(instanceName()), 3), (std::vector<std::uint32_t>{pidOf(hung), pidOf(beside), 0}));
}

}  // namespace
