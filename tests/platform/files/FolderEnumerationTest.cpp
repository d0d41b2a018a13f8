#include "platform/files/FolderEnumeration.h"
#include "platform/files/NativeFileName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using platform::listFolder;
using platform::naturalCompare;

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

// Names that are not UTF-8 keep their bytes: each lists as its own entry and
// the listed name opens the file it came from.
TEST(FolderEnumeration, NamesThatAreNotUtf8KeepTheirBytes)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const char* names[] = {"a\xff.png", "a\xfe.png", "caf\xe9.png", "\xed\xa0\x80.png", "\xc0\xaf.png", "ok\xf0\x9f\x98\x80.png"};
    for (const char* name : names) {
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::write(fd, name, std::strlen(name)), static_cast<ssize_t>(std::strlen(name)));
        ::close(fd);
    }
    const std::optional<QStringList> listed = listFolder(dir.path());
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), static_cast<qsizetype>(std::size(names)));
    QStringList seen;
    for (const QString& entry : *listed) {
        EXPECT_FALSE(seen.contains(entry));
        seen << entry;
        const QByteArray native = platform::encodeFileName(dir.path() + u'/' + entry);
        const int fd = ::open(native.constData(), O_RDONLY);
        ASSERT_GE(fd, 0) << native.constData();
        char content[64] = {};
        const ssize_t got = ::read(fd, content, sizeof content - 1);
        ::close(fd);
        EXPECT_EQ(QByteArray(content, static_cast<qsizetype>(got)), native.mid(folder.size()));
    }
    EXPECT_TRUE(listed->contains(QString::fromUtf8("ok\xf0\x9f\x98\x80.png")));
    for (const char* name : names)
        ::unlink((folder + name).constData()); // QTemporaryDir cannot remove them all
}

// At each edge of well-formed UTF-8: what lies inside decodes as text, what
// lies outside (overlong forms, surrogates, past U+10FFFF) is kept byte for
// byte, and both come back as the same bytes.
TEST(NativeFileName, WellFormedUtf8DecodesAndTheRestIsKeptByteForByte)
{
    struct Case {
        const char* bytes;
        bool wellFormed;
    };
    const Case cases[] = {
        {"\xc2\x80", true},          // U+0080, the first of two bytes
        {"\xc1\xbf", false},         // U+007F, overlong
        {"\xdf\xbf", true},          // U+07FF
        {"\xe0\xa0\x80", true},      // U+0800, the first of three bytes
        {"\xe0\x9f\xbf", false},     // U+07FF, overlong
        {"\xe0\x80\xaf", false},     // '/', overlong
        {"\xed\x9f\xbf", true},      // U+D7FF, the last before the surrogates
        {"\xed\xa0\x80", false},     // U+D800, a surrogate
        {"\xee\x80\x80", true},      // U+E000, the first after them
        {"\xef\xbf\xbf", true},      // U+FFFF
        {"\xf0\x90\x80\x80", true},  // U+10000, the first of four bytes
        {"\xf0\x8f\xbf\xbf", false}, // U+FFFF, overlong
        {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
        {"\xe2\x82\x41", false},     // a third byte that continues nothing
    };
    for (const Case& c : cases) {
        const QByteArray bytes(c.bytes);
        QString escaped;
        for (const char byte : bytes)
            escaped += byte & 0x80 ? QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(byte))) : QChar(QLatin1Char(byte));
        const QString name = platform::decodeFileName(c.bytes);
        EXPECT_EQ(name, c.wellFormed ? QString::fromUtf8(bytes) : escaped) << bytes.toHex().constData();
        EXPECT_EQ(platform::encodeFileName(name), bytes) << bytes.toHex().constData();
    }
}

TEST(NativeFileName, EveryByteStringSurvivesTheRoundTrip)
{
    for (const char* bytes : {"plain.png", "caf\xc3\xa9", "caf\xe9", "\xff", "\x80\x80", "\xe2\x82", "\xf4\x90\x80\x80",
                              "\xf0\x9f\x92\x80", "\xed\xb2\x80", "\xf0\x9f\x92\x80\xff", ""}) {
        const QString name = platform::decodeFileName(bytes);
        EXPECT_EQ(platform::encodeFileName(name), QByteArray(bytes)) << bytes;
    }
    // Valid UTF-8 decodes as usual, U+1F480 included although its low half
    // lies where escaped bytes do.
    EXPECT_EQ(platform::decodeFileName("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(platform::decodeFileName("\xf0\x9f\x92\x80"), QString::fromUtf8("\xf0\x9f\x92\x80"));
    EXPECT_NE(platform::decodeFileName("a\xff"), platform::decodeFileName("a\xfe"));
}
