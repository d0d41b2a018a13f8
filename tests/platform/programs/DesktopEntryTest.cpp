/*
 * Runs desktop entry lookup and Exec reading against real files in temporary folders. The fixture
 * points XDG_DATA_HOME and XDG_DATA_DIRS at those folders, so results depend on what a test writes
 * and not on the machine. One test turns ids into paths, the other turns a path into command text,
 * and both expect an empty string when there is nothing to find.
 */
#include "support/QtPrinting.h"
#include "support/ScopedEnvironment.h"

#include "platform/programs/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DesktopEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_environment.set("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        m_environment.set("XDG_DATA_DIRS", QFile::encodeName(m_system.path() + QStringLiteral(":/nonexistent")));
    }
    static QString write(const QTemporaryDir& root, const QString& relative, const QByteArray& content)
    {
        const QString path = root.path() + QStringLiteral("/applications/") + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_system;
    // Declared last, so it is destroyed before the folders its variables name.
    ScopedEnvironment m_environment;
};

TEST_F(DesktopEntryTest, FindsIdsInSubfoldersAndPrefersTheUsersOwn)
{
    const QString system = write(m_system, QStringLiteral("web.desktop"), "[Desktop Entry]\nExec=system\n");
    const QString vendor = write(m_system, QStringLiteral("org/vendor/web.desktop"), "[Desktop Entry]\nExec=v\n");
    EXPECT_EQ(platform::findDesktopEntry(QStringLiteral("web.desktop")), system);
    // Hyphens in the id stand for folder levels: org-vendor-web.desktop is found as
    // org/vendor/web.desktop.
    EXPECT_EQ(platform::findDesktopEntry(QStringLiteral("org-vendor-web.desktop")), vendor);

    const QString own = write(m_home, QStringLiteral("web.desktop"), "[Desktop Entry]\nExec=own\n");
    EXPECT_EQ(platform::findDesktopEntry(QStringLiteral("web.desktop")), own);

    EXPECT_EQ(platform::findDesktopEntry(QStringLiteral("missing.desktop")), QString());
    EXPECT_EQ(platform::findDesktopEntry(QStringLiteral("../web.desktop")), QString());
    EXPECT_EQ(platform::findDesktopEntry(QStringLiteral("web")), QString());
}

TEST_F(DesktopEntryTest, ReadsTheMainGroupsExecWithItsEscapes)
{
    struct Case {
        QByteArray content;
        QString exec;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nName=A\nExec=browser %u\n", "browser %u"},
        {"# comment\n[Desktop Entry]\nExec = browser\\s--x \"%u\"\n", "browser --x \"%u\""},
        {"[Desktop Entry]\nExec=run \"a \\\\\\\\ b\"\n", "run \"a \\\\ b\""},  // string escape first
        {"[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nTryExec=x\nExec=right\n", "right"},
        {"[Desktop Entry]\nExec[de]=localised\nExec=plain\n", "plain"},
        {"[Desktop Entry]\nName=No command\n", ""},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, since WriteOnly truncates it.
        const QString path = write(m_home, QStringLiteral("case.desktop"), c.content);
        EXPECT_EQ(platform::desktopEntryExec(path), c.exec) << c.content.constData();
    }
    EXPECT_EQ(platform::desktopEntryExec(m_home.path() + QStringLiteral("/none.desktop")), QString());
}

}  // namespace
