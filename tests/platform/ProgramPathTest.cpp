/*
 * Checks the path reported for the running program, and the lookup that confirms a path under the
 * exact name its folder lists, giving an empty string when there is no such entry.
 */
#include "platform/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProgramPath, IsTheRunningExecutable)
{
    const QString expected = QFileInfo(QCoreApplication::arguments().front()).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so this stops two empty strings
    // from passing as a match.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ProgramFilePath(), expected);
}

TEST(ProgramPath, ListedPathKeepsTheNameTheFolderListsTheFileBy)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("Lumora Viewer"));
    const QString second = dir.filePath(QStringLiteral("second name"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A hard link gives both names the same inode, so a lookup by file identity alone could answer
    // with the wrong name.
    ASSERT_EQ(link(QFile::encodeName(original).constData(), QFile::encodeName(second).constData()), 0);

    EXPECT_EQ(ListedPath(original), original);
    EXPECT_EQ(ListedPath(second), second) << "a second name of the same file is a name of its own";
    EXPECT_EQ(ListedPath(dir.filePath(QStringLiteral("lumora viewer"))), QString()) << "this folder tells case apart";
    EXPECT_EQ(ListedPath(dir.filePath(QStringLiteral("missing"))), QString());
    EXPECT_EQ(ListedPath(dir.filePath(QStringLiteral("missing/Lumora Viewer"))), QString());
    EXPECT_EQ(ListedPath(QString()), QString());
}

} // namespace
