/*
 * Checks where the program puts its private runtime folder and how objects inside it are named.
 * The display or login session gives a scope, and the scope names a folder under the runtime
 * folder, under the login manager's folder for the user, or under the cache folder when the
 * earlier choice is refused. The tests set the environment through scoped objects, spoil one
 * condition at a time with real modes, links and owners, and compare the resulting path or error.
 * Some cases need root and are added only then.
 */
#include "support/QtPrinting.h"
#include "support/RuntimeSandbox.h"
#include "support/ScopedEnvironment.h"

#include "platform/files/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Includes the setuid, setgid and sticky bits. lstat judges a link itself and not its target; a
// path that cannot be examined gives 0, which no expected mode here equals.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Session and display as a test names them, whatever the machine has.
class SessionEnvironment {
public:
    // A null argument means the variable is unset, which is not the same as set but empty.
    SessionEnvironment(const char* session, const char* wayland, const char* x11)
    {
        for (const auto& [name, value] :
             {std::pair{"XDG_SESSION_ID", session}, {"WAYLAND_DISPLAY", wayland}, {"DISPLAY", x11}}) {
            // The variable passes through the ScopedEnvironment even when it is to be unset, since
            // qunsetenv alone would leave that object unaware of the change.
            m_environment.set(name, value ? QByteArray(value) : QByteArray());
            if (!value)
                qunsetenv(name);
        }
    }

private:
    ScopedEnvironment m_environment;
};

// Starts from a terminal know the login session, starts by the desktop's
// service manager do not: both must meet in the display's scope.
TEST(RuntimeFolder, TheScopeIsTheDisplayElseTheLoginSession)
{
    struct Case {
        const char* session;
        const char* wayland;
        const char* x11;
        const char* scope;
    };
    // WAYLAND_DISPLAY wins over DISPLAY, and either wins over XDG_SESSION_ID. Of an X display only
    // the screen number is dropped: localhost:10.2 keeps its host and the 10. A socket path cannot
    // serve as it stands, because its slashes would turn one folder name into several levels.
    const Case cases[] = {
        {"c2", "wayland-0", ":1", "display-wayland-0"},
        {nullptr, "wayland-0", ":1", "display-wayland-0"},
        {"c2", nullptr, ":1", "display-:1"},
        {nullptr, nullptr, ":1", "display-:1"},
        {nullptr, nullptr, ":1.0", "display-:1"},  // one display, whichever screen
        {nullptr, nullptr, "localhost:10.2", "display-localhost:10"},
        {"c2", nullptr, nullptr, "session-c2"},
        {nullptr, nullptr, nullptr, "display-none"},
        // A socket's full path, shortened to a digest of it.
        {nullptr, "/run/user/1000/wayland-0", ":1", "display-847c042b10537e0e"},
    };
    for (const Case& c : cases) {
        SessionEnvironment environment(c.session, c.wayland, c.x11);
        EXPECT_EQ(platform::sessionScope(), QString::fromUtf8(c.scope)) << c.scope;
    }
}

TEST(RuntimeFolder, EachSessionHasAPrivateFolderInsideTheRuntimeFolder)
{
    RuntimeSandbox sandbox;
    QString first;
    {
        // The block ends the first session before the second one is set up, so the two do not
        // overlap.
        SessionEnvironment environment(nullptr, nullptr, ":1");
        first = platform::privateRuntimeFolder().path;
        EXPECT_EQ(first, sandbox.path() + QStringLiteral("/lumora/display-:1"));
        EXPECT_EQ(platform::privateRuntimeFolder().path, first);  // found again
    }
    SessionEnvironment environment(nullptr, nullptr, ":2");
    const QString second = platform::privateRuntimeFolder().path;
    EXPECT_EQ(second, sandbox.path() + QStringLiteral("/lumora/display-:2"));
    // The shared parent is checked as well: if others could write to it, they could replace a
    // session's folder inside it.
    for (const QString& folder : {sandbox.path() + QStringLiteral("/lumora"), first, second})
        EXPECT_EQ(modeOf(folder), 0700u) << qPrintable(folder);
}

// A start that lost XDG_RUNTIME_DIR finds the same folder through the one
// the login manager made for the user, <base>/<uid>, but only while that is
// the user's alone.
TEST(RuntimeFolder, WithoutXdgRuntimeDirTheLoginManagersFolderOfTheUserServes)
{
    SessionEnvironment session(nullptr, nullptr, ":1");
    RuntimeSandbox sandbox;
    // Stands for the place where the login manager keeps one folder per user id.
    QTemporaryDir base;
    const QString own = base.path() + QLatin1Char('/') + QString::number(::geteuid());
    ASSERT_TRUE(QDir().mkdir(own));
    // mkdir's result depends on the umask, so the mode is set outright.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    const QString expected = own + QStringLiteral("/lumora/display-:1");
    {
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(own));
        // Made first with the variable set, so that the next call, without it, must arrive at the
        // same path and not merely at a usable one.
        ASSERT_EQ(platform::privateRuntimeFolder(base.path()).path, expected);
    }
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", {});
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::privateRuntimeFolder(base.path()).path, expected);

    // In the cache folder host name and scope join into one name: on a host called box it is
    // lumora/box-display-:1.
    const QString cached =
        sandbox.cachePath() + QStringLiteral("/lumora/") + QSysInfo::machineHostName() + QStringLiteral("-display-:1");
    // Read access for others is enough to rule the folder out, though they cannot write to it.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    EXPECT_EQ(platform::privateRuntimeFolder(base.path()).path, cached) << "open to others";
    ASSERT_TRUE(QDir(own).removeRecursively());
    // The target is the sandbox's own runtime folder, which is accepted when named directly, so
    // the refusal is down to the link.
    ASSERT_TRUE(QFile::link(sandbox.path(), own));
    EXPECT_EQ(platform::privateRuntimeFolder(base.path()).path, cached) << "a link";
}

TEST(RuntimeFolder, ARuntimeFolderNotTheUsersAloneGivesWayToTheCacheFolder)
{
    SessionEnvironment session(nullptr, nullptr, ":1");
    RuntimeSandbox sandbox;
    QTemporaryDir base;
    const QString open = base.path() + QStringLiteral("/open");
    const QString link = base.path() + QStringLiteral("/link");
    const QString file = base.path() + QStringLiteral("/file");
    const QString openInside = base.path() + QStringLiteral("/openInside");
    ASSERT_TRUE(QDir().mkdir(open));
    // Closed to strangers but open to the group, which must count as not the user's alone.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0770), 0);
    ASSERT_TRUE(QFile::link(sandbox.path(), link));
    QFile(file).open(QIODevice::WriteOnly);
    // Our own folder inside, but someone opened it up.
    ASSERT_TRUE(QDir().mkpath(openInside + QStringLiteral("/lumora")));
    // The outer folder passes, so the refusal has to come from looking at the lumora folder within
    // it. Finding that folder already there must not be taken as proof that it is private.
    ASSERT_EQ(::chmod(QFile::encodeName(openInside).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(openInside + QStringLiteral("/lumora")).constData(), 0777), 0);

    // The null string at the end gives an empty XDG_RUNTIME_DIR.
    QStringList runtimes{open, link, file, base.path() + QStringLiteral("/missing"), openInside, QString()};
    // Folders of another user, closed as ours would be, for whoever can make
    // them: the runtime folder itself, and our folder inside ours.
    if (::geteuid() == 0) {
        constexpr uid_t kOtherUser = 65534;
        const QString taken = base.path() + QStringLiteral("/taken");
        const QString takenInside = base.path() + QStringLiteral("/takenInside");
        ASSERT_TRUE(QDir().mkpath(taken));
        ASSERT_TRUE(QDir().mkpath(takenInside + QStringLiteral("/lumora")));
        for (const QString& folder : {taken, takenInside, takenInside + QStringLiteral("/lumora")})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), kOtherUser, kOtherUser), 0);
        // takenInside itself keeps our ownership; only the lumora folder in it changes hands, so
        // the check must reach the inner level.
        ASSERT_EQ(::chown(QFile::encodeName(takenInside + QStringLiteral("/lumora")).constData(), kOtherUser, kOtherUser), 0);
        runtimes << taken << takenInside;
    }

    const QString cached =
        sandbox.cachePath() + QStringLiteral("/lumora/") + QSysInfo::machineHostName() + QStringLiteral("-display-:1");
    for (const QString& runtime : runtimes) {
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // The base has no folder for the user, so the login manager's folder cannot step in and
        // the cache folder is the one choice left.
        const platform::RuntimeFolder result = platform::privateRuntimeFolder(base.path() + QStringLiteral("/none"));
        EXPECT_EQ(result.path, cached) << qPrintable(runtime) << " " << qPrintable(result.error);
        // The fallback is held to the same mode as the runtime folder.
        EXPECT_EQ(modeOf(cached), 0700u);
    }
}

TEST(RuntimeFolder, WithoutAnySafeFolderThereIsNoneAndTheErrorSaysWhereAndWhy)
{
    SessionEnvironment session(nullptr, nullptr, ":1");
    RuntimeSandbox sandbox;
    // Rules out the runtime folder for both cases, so each outcome depends on the cache folder.
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path()).constData(), 0755), 0);
    QTemporaryDir base;
    const QString home = base.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.cache")));
    ASSERT_EQ(::chmod(QFile::encodeName(home + QStringLiteral("/.cache")).constData(), 0777), 0);

    const QString file = base.path() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);

    struct Case {
        QByteArray cacheHome;
        QString error;
    };
    // An absolute XDG_CACHE_HOME that proves unusable is reported as it is, without a further try
    // under HOME. A relative one is passed over, so the folder judged and named in the error is
    // .cache under HOME.
    const Case cases[] = {
        {QFile::encodeName(file), file + QStringLiteral(": not a folder")},
        {"relative/ignored", home + QStringLiteral("/.cache: open to other users")},  // falls back to HOME
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment;
        environment.set("XDG_CACHE_HOME", c.cacheHome);
        environment.set("HOME", QFile::encodeName(home));
        const platform::RuntimeFolder result = platform::privateRuntimeFolder();
        EXPECT_TRUE(result.path.isEmpty());
        // Both refusals appear in the order of the attempts, joined by a semicolon, each with its
        // path before the reason.
        EXPECT_EQ(result.error, sandbox.path() + QStringLiteral(": open to other users; ") + c.error);
    }
}

TEST(RuntimeFolder, ObjectNamesStayInsideTheFolderAndApart)
{
    struct Case {
        const char* name;
        const char* path;
    };
    // A slash becomes %2F, so any name stays a single path component and its dots can remain:
    // ..%2F.. climbs nowhere. The percent sign must itself become %25, or two different names
    // could end in one file. Spaces stay as they are.
    const Case cases[] = {
        {"Corvane Lumora 1", "/run/x/Corvane Lumora 1"},
        {"../../etc/passwd", "/run/x/..%2F..%2Fetc%2Fpasswd"},
        {"a%2Fb", "/run/x/a%252Fb"},  // not the same file as "a/b"
        {"a/b", "/run/x/a%2Fb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::runtimeObjectPath(QStringLiteral("/run/x"), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.path));
}

}  // namespace
