/*
 * Checks the order in which names sort and the listing of a folder built on disk. The order is
 * tested as a pure comparison of strings; the listing then has to show that same order for real
 * entries, files and folders mixed. A folder that cannot be read has to give no value at all,
 * which differs from an empty list.
 */
#include "platform/FolderEnumeration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using platform::listFolder;
using platform::naturalCompare;

// Leading zeros decide only between equal values, but before the text that follows: "file1b" sorts
// ahead of "file01a" although b comes after a. The twenty-digit row exceeds 64 bits, so converting
// digits to an integer would overflow.
TEST(NaturalOrder, ComparesNumbersByValueLettersWithoutCaseAndTiesByBytes)
{
    // Each row is strictly ascending.
    const QStringList rows[] = {
        {"img2.png", "img10.png", "img100.png"},
        {"a.jpg", "B.jpg", "c.jpg"},
        {"x9", "x09", "x009", "x10"},
        {"CAT.JPG", "Cat.jpg", "cat.jpg"},
        {"photo", "photo 2", "photo2", "photo10b", "photo10c"},
        {"", "0", "1", "a"},
        {"file1a", "file1b", "file01a"},
        {"Ärger", "ärger"},
        {"99999999999999999999", "100000000000000000000"},
    };
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            for (qsizetype j = 0; j < row.size(); ++j) {
                // Pairs run both ways and against themselves, so the result must be exactly -1, 0
                // or 1 and swap sign with its arguments.
                const int expected = i < j ? -1 : (i > j ? 1 : 0);
                EXPECT_EQ(naturalCompare(row[i], row[j]), expected)
                    << row[i].toStdString() << " vs " << row[j].toStdString();
            }
        }
    }
}

TEST(FolderEnumeration, ListsFilesAndFoldersButDotEntriesInNaturalOrder)
{
    QTemporaryDir dir;
    const QStringList expected = {"a.jpg", "album.jpg", "B.png", "img2.png", "img10.png", "notes.txt", "Z"};
    std::vector<QString> shuffled(expected.begin(), expected.end());
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const QString& name : shuffled) {
        // A folder named like a picture has to sort among the files, between "a.jpg" and "B.png".
        if (name == QStringLiteral("album.jpg") || name == QStringLiteral("Z")) {
            QDir(dir.path()).mkdir(name);
        } else {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    EXPECT_EQ(listFolder(dir.path()), expected);
    EXPECT_EQ(listFolder(dir.path() + u'/'), expected);
}

TEST(FolderEnumeration, AFolderThatCannotBeReadGivesNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(listFolder(dir.filePath(QStringLiteral("missing"))).has_value());
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(listFolder(file.fileName()).has_value());
    EXPECT_EQ(listFolder(dir.path()), QStringList{"plain"});
}
