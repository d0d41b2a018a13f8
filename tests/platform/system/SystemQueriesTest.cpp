/*
 * Compares the answers of platform::systemQueries() with the same facts got another way: from
 * /proc, statvfs, the shell and df. Totals and limits must match exactly, while amounts that move
 * between two reads get bounds or slack. The tests for the temp folder, the address space and the
 * disk space change state of the whole process (TMPDIR, RLIMIT_AS, the working folder) and put it
 * back, because later tests in the same process would otherwise run under it.
 */
#include "platform/system/SystemQueries.h"

#include "platform/system/OsRelease.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Empty bytes stand for a program that did not start, ran longer than ten seconds or ended with a
// non-zero code. Trimming drops the newline that commands print last.
QByteArray commandOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10'000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().trimmed();
}

// A file that cannot be opened reads as empty, so a caller that depends on the text has to check
// what it got.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "Key: n kB" line of /proc/meminfo, read here independently of the code under test.
std::uint64_t meminfoBytes(const char* key)
{
    for (const QByteArray& line : fileText(QStringLiteral("/proc/meminfo")).split('\n')) {
        // Collapsing the padding leaves three words: "MemTotal:   2048 kB" becomes "MemTotal:",
        // "2048", "kB" and answers 2097152. Lines without a unit have two words and are passed
        // over.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 3 && words[0] == QByteArray(key) + ':')
            return words[1].toULongLong() * 1024;
    }
    // ASSERT_ macros need a void function, so the failure is recorded here and a value is still
    // returned.
    ADD_FAILURE() << "no " << key << " in /proc/meminfo";
    return 0;
}

// Runs a check with the working folder changed, then changes it back.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& path)
        : m_previous(QDir::currentPath())
    {
        // The old folder is already stored by the initializer list; read after this call, it would
        // be the new one.
        m_entered = QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered = false;
};

TEST(SystemQueriesTest, KernelReleaseMatchesTheKernelsOwnText)
{
    const QByteArray text = fileText(QStringLiteral("/proc/sys/kernel/osrelease")).trimmed();
    ASSERT_FALSE(text.isEmpty());
    platform::KernelRelease release;
    ASSERT_TRUE(platform::systemQueries()->kernelRelease(release));
    // Only the first two numbers are compared, as the start of the text: 6 and 8 give "6.8", which
    // begins "6.8.0".
    const QString expectedStart = QStringLiteral("%1.%2").arg(release.major).arg(release.minor);
    EXPECT_TRUE(QString::fromLatin1(text).startsWith(expectedStart)) << text.constData();
    EXPECT_GE(release.major, 3u);
}

TEST(SystemQueriesTest, DistributionNameAsTheShellReadsIt)
{
    QString file = QStringLiteral("/etc/os-release");
    if (!QFile::exists(file))
        file = QStringLiteral("/usr/lib/os-release");
    if (!QFile::exists(file))
        GTEST_SKIP() << "no os-release file";
    // The shell sources the file itself, so its own quoting rules decide the expected name. The
    // second "sh" becomes $0 and the path $1, which keeps the path out of the script text. With
    // ":-" an empty PRETTY_NAME falls through to NAME just like an unset one, and then to Linux.
    const QByteArray shellName =
        commandOutput(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral(". \"$1\"; printf '%s' \"${PRETTY_NAME:-${NAME:-Linux}}\""),
                                              QStringLiteral("sh"), file});
    QString name;
    ASSERT_TRUE(platform::systemQueries()->distributionName(name));
    EXPECT_EQ(name.toStdString(), shellName.toStdString());
}

// TMPDIR as the user set it: a folder that does not exist (yet) or a link
// is still what programs will use.
TEST(SystemQueriesTest, TempFolderIsTmpdirAsSetElseTmpEndingInSlash)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The link points back at the folder, so an answer that resolved links would lose "/link" and
    // fail its case.
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder.path(), link));
    struct Case {
        // A null QString is not the same as nothing: it sets TMPDIR to an empty value, and both
        // cases must answer /tmp/.
        std::optional<QString> tmpdir; // nothing: unset
        QString expected;
    };
    const Case cases[] = {
        {folder.path(), folder.path() + u'/'},
        {QStringLiteral("/no/such/folder"), QStringLiteral("/no/such/folder/")},
        {link, link + u'/'},
        {QStringLiteral("/var/tmp/"), QStringLiteral("/var/tmp/")},
        {QString(), QStringLiteral("/tmp/")},
        {std::nullopt, QStringLiteral("/tmp/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir.value_or(QStringLiteral("(unset)")).toStdString());
        ScopedEnvironment environment;
        // This call is made for its record of the user's TMPDIR. The direct qputenv or qunsetenv
        // below then overrides the value, and the destructor still restores the recorded one at
        // the end of each pass.
        environment.set("TMPDIR", QByteArray());
        if (c.tmpdir)
            qputenv("TMPDIR", QFile::encodeName(*c.tmpdir));
        else
            qunsetenv("TMPDIR");
        QString answer;
        ASSERT_TRUE(platform::systemQueries()->tempFolder(answer));
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(SystemQueriesTest, MemoryAgreesWithProcMeminfo)
{
    platform::MemoryStatus status;
    ASSERT_TRUE(platform::systemQueries()->memoryStatus(status));
    EXPECT_EQ(status.totalPhysical, meminfoBytes("MemTotal"));
    EXPECT_EQ(status.totalSwap, meminfoBytes("SwapTotal"));
    // Free memory changes between two reads, so it is only held within bounds.
    EXPECT_GT(status.availablePhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_LE(status.availableSwap, status.totalSwap);
    // More than 4 GiB of address space on a 64-bit build: the totals are 64-bit.
    if (sizeof(void*) == 8)
        EXPECT_GT(status.totalAddressSpace, std::uint64_t{1} << 32);
    // Strictly less, since a running process has at least its own code and stack mapped.
    EXPECT_LT(status.availableAddressSpace, status.totalAddressSpace);
}

TEST(SystemQueriesTest, AddressSpaceFollowsTheResourceLimit)
{
    // Room above what is mapped now, so sanitizer builds with their large
    // shadow mappings keep working while the limit is lowered.
    std::uint64_t mappedBefore = 0;
    for (const QByteArray& line : fileText(QStringLiteral("/proc/self/status")).split('\n')) {
        // Skips the seven characters of "VmSize:" and takes the number before the unit.
        if (line.startsWith("VmSize:"))
            mappedBefore = line.mid(7).simplified().split(' ').value(0).toULongLong() * 1024;
    }
    ASSERT_GT(mappedBefore, 0u);
    // Adds 64 GiB. The shift is done in rlim_t because 64 << 30 overflows an int.
    const rlim_t limit = mappedBefore + (rlim_t{64} << 30);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit)
        GTEST_SKIP() << "hard limit too low to lower the soft one";
    rlimit lowered = saved;
    lowered.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    platform::MemoryStatus status;
    const bool ok = platform::systemQueries()->memoryStatus(status);
    // Restored before the first assertion on the result: a failing ASSERT_ leaves the test at once
    // and would keep the lowered limit for the rest of the process.
    setrlimit(RLIMIT_AS, &saved);

    ASSERT_TRUE(ok);
    EXPECT_EQ(status.totalAddressSpace, limit);
    // What is left is the limit less what this process has mapped.
    const std::uint64_t mapped = status.totalAddressSpace - status.availableAddressSpace;
    // A factor of two either way allows for what is mapped or released between the two readings.
    EXPECT_GT(mapped, mappedBefore / 2);
    EXPECT_LT(mapped, mappedBefore * 2);
}

TEST(SystemQueriesTest, DiskSpaceIsThatOfTheWorkingFolder)
{
    // Two file systems that differ for sure: the root, and /proc with nothing free.
    for (const QString& folder : {QStringLiteral("/"), QStringLiteral("/proc")}) {
        SCOPED_TRACE(folder.toStdString());
        const QByteArray dfAvailable =
            commandOutput(QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=avail"), folder})
                .split('\n')
                .value(1)
                .trimmed();
        ASSERT_FALSE(dfAvailable.isEmpty());
        // Built anew for each folder, so the old one is back at the end of the pass, even when an
        // ASSERT_ leaves early.
        WorkingFolder working(folder);
        ASSERT_TRUE(working.entered());
        platform::DiskSpace space;
        ASSERT_TRUE(platform::systemQueries()->diskSpace(space));
        // Other programs write meanwhile; a quarter of a GiB is plenty of slack.
        const double slack = 256.0 * 1024 * 1024;
        EXPECT_NEAR(static_cast<double>(space.freeBytesForUser), dfAvailable.toDouble(), slack);
        // The blocks kept for root count as free but not as free for the user.
        EXPECT_GE(space.freeBytes, space.freeBytesForUser);

        // The free blocks, not the size of the file system.
        struct statvfs info {};
        ASSERT_EQ(statvfs(".", &info), 0);
        // Block counts are in units of f_frsize: 1000 free blocks of 4096 make 4096000 bytes.
        const double free = static_cast<double>(info.f_bfree) * info.f_frsize;
        const double total = static_cast<double>(info.f_blocks) * info.f_frsize;
        EXPECT_NEAR(static_cast<double>(space.freeBytes), free, slack);
        // Free and total can only be told apart when more than 512 MiB are used. An answer within
        // 256 MiB of the free space is then more than 256 MiB away from the total.
        if (total - free > 2 * slack) {
            EXPECT_GT(std::abs(static_cast<double>(space.freeBytes) - total), slack);
        }
    }
}

} // namespace
