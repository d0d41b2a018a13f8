/*
 * Checks how SettingsStore keeps typed values, grouped by section and name, in one text file. Most
 * tests take path() from the fixture, some put a hand-made file there first, and then compare what
 * a store returns, or the file's exact bytes, with what is expected. Reads answer an optional
 * value, so absent, damaged and wrongly typed entries look alike to the caller, while writes
 * answer success and leave a reason in lastWriteError(). The permission test repeats its attempt
 * in a child process without root, which reports back as text through a pipe.
 */
#include "platform/files/SettingsStore.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SettingsStore;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own empty folder, which
// goes away with the fixture.
struct SettingsStoreTest : ::testing::Test {
    QTemporaryDir dir;
    // The two folders above the file do not exist at first: either the store makes them on a write
    // or the test calls mkpath().
    QString path() const { return dir.filePath(QStringLiteral("Corvane/Lumora 1/Lumora.conf")); }
};

// Runs `work` in a child process that has given up root, as permissions
// bind every other user; answers what the child wrote to its pipe, or why
// it could not run.
QString asUnprivilegedUser(const std::function<QString()>& work)
{
    int pipe[2];
    // The leading :: is needed because the local array hides the function of the same name.
    if (::pipe(pipe) != 0)
        return QStringLiteral("(no pipe)");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // This text stays in place if giving up root fails, so the caller's comparison fails with
        // a readable reason and `work` never runs with root's rights.
        QByteArray said = "(could not drop to nobody)";
        const passwd* nobody = ::getpwnam("nobody");
        // Without root there is nothing to give up, which counts as dropped. Otherwise the groups
        // must go before the user id, since after setuid() the process may no longer change its
        // groups.
        const bool dropped = ::geteuid() != 0 || (nobody && ::setgroups(0, nullptr) == 0 &&
                                                  ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0);
        if (dropped)
            said = work().toUtf8();
        // The pipe is the only way back, as the child has its own copy of memory. It then leaves
        // through _exit(), so no destructor or exit handler of the test program runs a second
        // time, such as the one that deletes the temporary folder.
        [[maybe_unused]] const auto written = ::write(pipe[1], said.constData(), static_cast<size_t>(said.size()));
        ::_exit(0);
    }
    ::close(pipe[1]);
    // The parent's own write end is closed by now. Were it still open, read() would never report
    // the end of the data and the loop below would hang.
    QByteArray said;
    char buffer[512];
    // Reading comes before waitpid(), because a child blocked on a full pipe would never exit. The
    // loop ends at 0, when the child has closed its end, and also at -1 on an error.
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(said);
}

} // namespace

// Building a store and reading from it must leave the disk untouched; the first write has to
// create both the missing folders and the file.
TEST_F(SettingsStoreTest, NamingTheRootCreatesNothingUntilAValueIsWritten)
{
    SettingsStore store(path());
    EXPECT_FALSE(store.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder")));
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Corvane"))).exists());

    ASSERT_TRUE(store.writeNumber(QStringLiteral("Settings"), QStringLiteral("n"), 7));
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(SettingsStoreTest, ValuesKeepTheirTypesAcrossStores)
{
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty. The 8 bytes also include a quote, an equals sign and a newline, which could break
    // a line-based format.
    const QByteArray binary("\x00\x01\xff\x30 \"=\n", 8);
    const QString awkward = QStringLiteral("C:\\dir \"quoted\" = line\nnext ünïcode");
    {
        SettingsStore store(path());
        ASSERT_TRUE(store.writeString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder"), awkward));
        // 0xfffffffe is above the largest signed 32-bit number, so it comes back unchanged only if
        // the whole unsigned range is kept.
        ASSERT_TRUE(store.writeNumber(QStringLiteral("Control Bar State-Summary"), QStringLiteral("Bars"), 0xfffffffe));
        ASSERT_TRUE(store.writeBinary(QStringLiteral("Settings"), QStringLiteral("Window Position"), binary));
        // Quotes and an equals sign inside the names must not be taken for the syntax around them.
        // The value is an empty text, which has to be stored as present.
        ASSERT_TRUE(store.writeString(QStringLiteral("Odd \"section\""), QStringLiteral("a=b\"c"), QString()));
    }
    // A second store has none of the first one's memory, so what it answers must come from the
    // file.
    SettingsStore reopened(path());
    EXPECT_EQ(reopened.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder")), awkward);
    EXPECT_EQ(reopened.readNumber(QStringLiteral("Control Bar State-Summary"), QStringLiteral("Bars")), 0xfffffffeu);
    EXPECT_EQ(reopened.readBinary(QStringLiteral("Settings"), QStringLiteral("Window Position")), binary);
    // An absent value would not compare equal to QString(), so this tells an empty text from a
    // missing one.
    EXPECT_EQ(reopened.readString(QStringLiteral("Odd \"section\""), QStringLiteral("a=b\"c")), QString());

    // A value read as another type than it was written counts as absent.
    EXPECT_FALSE(reopened.readString(QStringLiteral("Settings"), QStringLiteral("Window Position")));
    EXPECT_FALSE(reopened.readBinary(QStringLiteral("Control Bar State-Summary"), QStringLiteral("Bars")));
}

TEST_F(SettingsStoreTest, DamagedLinesAreSkippedAndTheRestIsRead)
{
    // QFile::open() creates the file but not its parent folders.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One good value sits among the damage: an entry before any section, a text without its
    // closing quote, hex digits that are none, a dword of two digits instead of eight, and a line
    // without an equals sign.
    file.write("\"orphan\"=dword:00000001\n"
               "[Options]\n"
               "\"DefaultImageFolder\"=\"/pictures\"\n"
               "\"unterminated\"=\"abc\n"
               "\"badhex\"=hex:zz,01\n"
               "\"shortdword\"=dword:12\n"
               "garbage line\n");
    file.close();

    SettingsStore store(path());
    EXPECT_EQ(store.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder")), QStringLiteral("/pictures"));
    // Asking for text shows that a damaged value is not handed out as its raw characters. "orphan"
    // is looked up under the section that follows it, which must not adopt it.
    for (const char* name : {"unterminated", "badhex", "shortdword", "orphan"})
        EXPECT_FALSE(store.readString(QStringLiteral("Options"), QString::fromLatin1(name)).has_value()) << name;
    // A sound number would also be absent when read as text, so the short dword needs this check
    // of its own type: 12 must not be accepted as a number.
    EXPECT_FALSE(store.readNumber(QStringLiteral("Options"), QStringLiteral("shortdword")));
}

// A user edits the file by hand: comments, a plain name=value line, lines in
// no known form. A later write changes only the lines of the values written.
TEST_F(SettingsStoreTest, KeepsEveryLineItDoesNotUnderstandAndReadsPlainValuesAsText)
{
    // The exact bytes matter here: the space after "Pictures", the bytes that are not valid UTF-8,
    // the single \r\n ending, and the last line without a newline.
    const QByteArray handWritten = "; the viewer's settings\n"
                                   "[Options]\n"
                                   "DefaultImageFolder = /home/me/My Pictures \n"
                                   "# pictures from the camera\n"
                                   "\"broken\"=hex:zz\n"
                                   "\xff\xfe not even text\r\n"
                                   "\n"
                                   "[Settings]\n"
                                   "\"Window Position\"=hex:00\n"
                                   "Plain=dword:00000001";
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(handWritten);
    file.close();

    SettingsStore store(path());
    // Spaces around the equals sign and at the end of the line are not part of a plain value,
    // though they stay in the file.
    EXPECT_EQ(store.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder")),
              QStringLiteral("/home/me/My Pictures"));
    // Only a quoted name gives the dword: form its meaning. After a plain name the same characters
    // are text, so reading a number finds nothing.
    EXPECT_EQ(store.readString(QStringLiteral("Settings"), QStringLiteral("Plain")), QStringLiteral("dword:00000001"));
    EXPECT_FALSE(store.readNumber(QStringLiteral("Settings"), QStringLiteral("Plain")));
    EXPECT_FALSE(store.readBinary(QStringLiteral("Options"), QStringLiteral("broken")));

    // The three entries cover the three cases: a value that exists, a section that does not, and a
    // new name in an existing section. "New" is listed last but still belongs under [Settings],
    // ahead of the new section.
    ASSERT_TRUE(store.writeAll({{QStringLiteral("Settings"), QStringLiteral("Window Position"), QByteArray("\x01\x02")},
                                {QStringLiteral("Control Bar State-Summary"), QStringLiteral("Bars"), 2u},
                                {QStringLiteral("Settings"), QStringLiteral("New"), QStringLiteral("n")}}));
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // "Window Position" changes where it stands. "Plain" first gets the newline it lacked, or
    // "New" would run on in the same line. The new section follows a blank line and is itself
    // followed by one.
    EXPECT_EQ(written.readAll(), QByteArray("; the viewer's settings\n"
                                            "[Options]\n"
                                            "DefaultImageFolder = /home/me/My Pictures \n"
                                            "# pictures from the camera\n"
                                            "\"broken\"=hex:zz\n"
                                            "\xff\xfe not even text\r\n"
                                            "\n"
                                            "[Settings]\n"
                                            "\"Window Position\"=hex:01,02\n"
                                            "Plain=dword:00000001\n"
                                            "\"New\"=\"n\"\n"
                                            "\n"
                                            "[Control Bar State-Summary]\n"
                                            "\"Bars\"=dword:00000002\n"
                                            "\n"));
}

// Names typed by hand in another case are the same names, as in the
// registry; a write keeps the case the file already has.
TEST_F(SettingsStoreTest, NamesAreTheSameWhateverTheirCase)
{
    const QByteArray handWritten = "[options]\n"
                                   "defaultimagefolder = /home/me/Pictures\n"
                                   "\n"
                                   "[SETTINGS]\n"
                                   "\"WINDOW POSITION\"=hex:00\n";
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(handWritten);
    file.close();

    SettingsStore store(path());
    EXPECT_EQ(store.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder")),
              QStringLiteral("/home/me/Pictures"));
    // hex:00 is one byte of value zero, not an empty array.
    EXPECT_EQ(store.readBinary(QStringLiteral("Settings"), QStringLiteral("Window Position")), QByteArray(1, '\0'));

    ASSERT_TRUE(store.writeAll({{QStringLiteral("Settings"), QStringLiteral("Window Position"), QByteArray("\x01\x02")},
                                {QStringLiteral("Options"), QStringLiteral("Count"), 3u}}));
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // "Count" goes directly after the last value of [options], before the blank line that
    // separates the sections. No second [Options] or [Settings] appears beside the ones typed in
    // another case.
    EXPECT_EQ(written.readAll(), QByteArray("[options]\n"
                                            "defaultimagefolder = /home/me/Pictures\n"
                                            "\"Count\"=dword:00000003\n"
                                            "\n"
                                            "[SETTINGS]\n"
                                            "\"WINDOW POSITION\"=hex:01,02\n"));
}

TEST_F(SettingsStoreTest, AFailedWriteSaysWhyAndKeepsTheFile)
{
    SettingsStore store(path());
    ASSERT_TRUE(store.writeString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder"), QStringLiteral("/p")));
    {
        // The limit equals the file's present size, so the longer text with one more section and
        // value cannot be written. It ends with this block, which lets the later write succeed.
        const FileSizeLimit limit(QFileInfo(path()).size());
        EXPECT_FALSE(store.writeNumber(QStringLiteral("Settings"), QStringLiteral("n"), 1));
    }
    EXPECT_TRUE(store.lastWriteError().startsWith(path() + QStringLiteral(": "))) << qPrintable(store.lastWriteError());
    // The same store is asked, so a value that could not be saved must not linger in its memory
    // either.
    EXPECT_FALSE(store.readNumber(QStringLiteral("Settings"), QStringLiteral("n")));
    EXPECT_EQ(store.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder")), QStringLiteral("/p"));

    ASSERT_TRUE(store.writeNumber(QStringLiteral("Settings"), QStringLiteral("n"), 1));
    // A successful write clears the reason left by the failed one.
    EXPECT_TRUE(store.lastWriteError().isEmpty());
}

TEST_F(SettingsStoreTest, WritesReplaceTheFileWholeAndLeaveNoTemporaryFiles)
{
    SettingsStore store(path());
    for (std::uint32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(store.writeNumber(QStringLiteral("S"), QStringLiteral("v%1").arg(i), i));
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    const QStringList files = QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, QStringList{QStringLiteral("Lumora.conf")});
    for (std::uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(store.readNumber(QStringLiteral("S"), QStringLiteral("v%1").arg(i)), i);
}

// A settings file its user cannot read (here: may write but not read) or
// made read-only is never replaced: a rewrite would lose every value in
// it. The folder is open to anybody, so only the store's care keeps it.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadOrIsReadOnlyIsNeverReplaced)
{
    const QByteArray old = "; mine\n[Options]\nDefaultImageFolder=/home/me/Pictures\n";
    // `problem` is the text expected right after the path and ": " in lastWriteError().
    const struct {
        const char* name;
        mode_t mode;
        const char* problem;
    } cases[] = {
        {"write only", 0222, "cannot be read, so it is left as it is: "},
        {"read only", 0444, "Permission denied"},
    };
    const QString folder = QFileInfo(path()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // QTemporaryDir makes its folder for the owner alone, so the child could not even reach the
    // file without this.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a new file with its own mode, and one left read-only by an earlier
        // round could not be opened for writing. In the first round there is nothing to remove,
        // which does no harm.
        QFile::remove(path());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), c.mode), 0);

        // The result is one text, such as "0 " followed by the error, because an expectation that
        // fails in the child would not reach this process. The store is built inside, so it meets
        // the file with the rights of whoever runs the attempt.
        const auto attempt = [&] {
            SettingsStore store(path());
            const bool wrote = store.writeNumber(QStringLiteral("Settings"), QStringLiteral("n"), 1);
            return QStringLiteral("%1 %2").arg(int(wrote)).arg(store.lastWriteError());
        };
        // As root the read-only round still runs in this process, where the kernel does not
        // enforce the file's mode, so a refusal has to come from the store itself.
        for (const bool unprivileged : {false, true}) {
            // Whoever may read a write-only file may also rewrite it.
            if (!unprivileged && c.mode == 0222 && ::geteuid() == 0)
                continue;
            const QString said = unprivileged ? asUnprivilegedUser(attempt) : attempt();
            EXPECT_TRUE(said.startsWith(QStringLiteral("0 ") + path() + QStringLiteral(": ") + QLatin1String(c.problem)))
                << (unprivileged ? "as nobody: " : "as ourselves: ") << qPrintable(said);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old);
            file.close();
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("Lumora.conf")});
    }
}

// A file that opens but fails as it is read (an I/O error) is not taken
// for an empty one either.
TEST(SettingsStoreUnreadable, AnIoErrorIsNotAnEmptyFile)
{
    // On Linux this file opens normally, but reading from its start fails because nothing is
    // mapped at address zero.
    SettingsStore store(QStringLiteral("/proc/self/mem"));
    EXPECT_FALSE(store.readNumber(QStringLiteral("Settings"), QStringLiteral("n")));
    EXPECT_FALSE(store.writeNumber(QStringLiteral("Settings"), QStringLiteral("n"), 1));
    EXPECT_TRUE(store.lastWriteError().startsWith(QStringLiteral("/proc/self/mem: cannot be read")))
        << qPrintable(store.lastWriteError());
}

// Backslashes in the key become folders and the second argument names the file. The XDG rules
// accept only an absolute folder, so the relative one falls back to .config in the home folder.
TEST(SettingsStorePath, FollowsXdgConfigHomeAndTheRegistryKey)
{
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg-home");
    EXPECT_EQ(SettingsStore::pathFor(QStringLiteral("Corvane\\Lumora 1"), QStringLiteral("Lumora")),
              QStringLiteral("/tmp/cfg-home/Corvane/Lumora 1/Lumora.conf"));
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(SettingsStore::pathFor(QStringLiteral("Corvane\\Lumora 1"), QStringLiteral("Lumora")),
              QDir::homePath() + QStringLiteral("/.config/Corvane/Lumora 1/Lumora.conf"));
    // Tests that run later in this process must not see the relative value.
    qunsetenv("XDG_CONFIG_HOME");
}
