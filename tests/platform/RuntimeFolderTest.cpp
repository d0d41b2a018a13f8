/*
 * Checks which folder is chosen for runtime objects and how object names turn into paths inside
 * it. A session folder named by the environment is taken only if it is a real folder closed to
 * others; with the variable unset, a folder for the user is made under the temporary directory.
 * Refusals come back as an empty path, in the session cases together with an error text.
 */
#include "support/QtPrinting.h"
#include "support/ScopedEnvironment.h"

#include "platform/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(RuntimeFolder, TakesTheSessionFolderOnlyWhenItIsPrivate)
{
    QTemporaryDir base;
    const QString good = base.path() + QStringLiteral("/good");
    const QString open = base.path() + QStringLiteral("/open");
    const QString link = base.path() + QStringLiteral("/link");
    const QString file = base.path() + QStringLiteral("/file");
    ASSERT_EQ(::mkdir(QFile::encodeName(good).constData(), 0700), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0700), 0);
    // mkdir() filters its mode through the umask, chmod() does not: with a umask of 077, asking
    // mkdir() for 0770 would leave 0700 and the folder would be private after all.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0770), 0);
    // The link points at the folder accepted above, so its refusal shows that the link itself is
    // judged, not its target.
    ASSERT_TRUE(QFile::link(good, link));
    QFile(file).open(QIODevice::WriteOnly);

    struct Case {
        QString folder;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {good, nullptr},
        {open, "is open to other users"},
        {link, "is not a folder"},
        {file, "is not a folder"},
        {base.path() + QStringLiteral("/missing"), "cannot inspect"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", QFile::encodeName(c.folder));
        const platform::RuntimeFolder result = platform::privateRuntimeFolder();
        if (!c.error) {
            EXPECT_EQ(result.path, c.folder);
        } else {
            EXPECT_TRUE(result.path.isEmpty()) << qPrintable(c.folder);
            EXPECT_TRUE(result.error.contains(QLatin1String(c.error))) << qPrintable(result.error);
        }
    }
}

TEST(RuntimeFolder, WithoutASessionFolderMakesAPrivateOneOfItsOwn)
{
    QTemporaryDir temporary;
    ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(temporary.path()));
    environment.set("XDG_RUNTIME_DIR", {});
    // An empty variable still counts as set; removing it gives the case of no session folder at
    // all.
    qunsetenv("XDG_RUNTIME_DIR");

    const platform::RuntimeFolder result = platform::privateRuntimeFolder();
    ASSERT_EQ(result.path, temporary.path() + QStringLiteral("/lumora-runtime-%1").arg(::geteuid()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(result.path).constData(), &info), 0);
    // The mask drops the file type bits, leaving the permissions to match exactly.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // One that someone opened up is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(result.path).constData(), 0755), 0);
    // The second call finds the folder already there with mode 0755 and has to refuse it.
    EXPECT_TRUE(platform::privateRuntimeFolder().path.isEmpty());
}

TEST(RuntimeFolder, ObjectNamesStayInsideTheFolderAndApart)
{
    struct Case {
        const char* name;
        const char* path;
    };
    // Escaping the slash keeps each name a single path component, so leading dots cannot climb
    // out. Escaping the percent sign as well keeps names apart: "a/b" gives "a%2Fb", while a
    // literal "a%2Fb" gives "a%252Fb".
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
