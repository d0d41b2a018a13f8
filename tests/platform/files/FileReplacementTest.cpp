#include "platform/files/FileReplacement.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::replaceFile;

namespace {

struct FileReplacement : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Lumora.conf"));

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

} // namespace

// A disk that fills up halfway through: the old file stays byte for byte,
// no half-written temporary file is left, and the reason names the file.
TEST_F(FileReplacement, AFailedWriteLeavesTheOldFileWholeAndNothingBeside)
{
    const QByteArray old = "; hand-written\n[Options]\nDefaultImageFolder=/home/me/Pictures\n";
    QString error;
    ASSERT_TRUE(replaceFile(path, old, error)) << qPrintable(error);

    const QByteArray larger = old + QByteArray(200, 'x');
    {
        const FileSizeLimit limit(old.size() + 10);
        EXPECT_FALSE(replaceFile(path, larger, error));
    }
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(files(), QStringList{QStringLiteral("Lumora.conf")});
    EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << qPrintable(error);

    ASSERT_TRUE(replaceFile(path, larger, error));
    EXPECT_EQ(contents(path), larger);
}

// A settings file kept elsewhere behind a link (as dotfile managers do)
// stays linked, and a file the user closed to others stays closed.
TEST_F(FileReplacement, KeepsTheLinkAndThePermissionsOfTheFileItReplaces)
{
    const QString real = dir.filePath(QStringLiteral("elsewhere.conf"));
    QString error;
    ASSERT_TRUE(replaceFile(real, "old\n", error));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, path));

    ASSERT_TRUE(replaceFile(path, "new\n", error)) << qPrintable(error);
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), real);
    EXPECT_EQ(contents(real), QByteArray("new\n"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
