/*
 * Builds version blocks from sample fields, then queries, parses and damages them to pin down both
 * the byte layout and the failures. BuildVersionInfo makes the block, QueryVersionValue walks it
 * by a backslash path, and ParseFixedFileInfo decodes the record found at the root. The last steps
 * carry the same block through an ELF file written by the test support code. Damaged input must
 * give an empty optional.
 */
#include "platform/system/VersionInfo.h"
#include "platform/system/VersionInfoWriter.h"

#include "support/ElfImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

VersionInfoFields sampleFields()
{
    VersionInfoFields fields;
    fields.productVersion = {1, 0, 0, 3};
    // Each pair of parts shares one 32-bit word, the first in the upper half: 1, 0 gives
    // 0x00010000 and 3, 12 gives 0x0003000C.
    fields.fileVersion = {1, 0, 3, 12};
    fields.strings = {{QStringLiteral("CompanyName"), QStringLiteral("Corvane Software")},
                      {QStringLiteral("ProductName"), QStringLiteral("Corvane Lumora 2003")}};
    // Both pairs go into the Translation value, but the strings are filed under the first only:
    // 040904B0 answers below and 040704E4 does not.
    fields.translations = {{0x0409, 0x04B0}, {0x0407, 0x04E4}};
    return fields;
}

// Text as the block stores it: little-endian units whatever the host's order, with a closing zero.
// "Ab" gives 41 00 62 00 00 00.
QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar unit : text + QChar(0)) {
        char pair[2];
        qToLittleEndian(unit.unicode(), pair);
        bytes.append(pair, 2);
    }
    return bytes;
}

TEST(VersionInfo, NodesAreLaidOutAsTheClassicResource)
{
    // Header, UTF-16 key with its zero, padding to 4 bytes, then the value.
    const VersionNode translation{QStringLiteral("Translation"), QByteArray("\x09\x04\xB0\x04", 4), false, {}};
    // The length 0x24 is 36: header 6, key 24 (eleven letters and the zero), padding 2, value 4.
    // The second word is the value's 4 bytes, the third 0 for binary.
    QByteArray expected("\x24\x00\x04\x00\x00\x00", 6);
    expected += utf16(QStringLiteral("Translation"));
    expected += QByteArray(2, '\0');
    expected += QByteArray("\x09\x04\xB0\x04", 4);
    EXPECT_EQ(SerializeVersionNode(translation).toHex(' '), expected.toHex(' '));

    // Text values count their length in UTF-16 units, the zero included.
    const QByteArray text = SerializeVersionNode({QStringLiteral("Name"), utf16(QStringLiteral("Ab")), true, {}});
    // Here the length 0x16 is 22: header 6, key 10, value 6. The key ends at 16, already a
    // multiple of 4, so no padding follows. The value counts 3 units, not 6 bytes.
    EXPECT_EQ(text.toHex(' '), QByteArray("16 00 03 00 01 00 4e 00 61 00 6d 00 65 00 00 00 41 00 62 00 00 00"));
}

TEST(VersionInfo, AnswersTheFixedRecordTheTranslationsAndTheTexts)
{
    const QByteArray block = BuildVersionInfo(sampleFields());

    // A lone backslash names the root, whose value is the fixed record.
    const auto root = QueryVersionValue(block, u"\\");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->size(), kFixedFileInfoSize);
    const auto fixed = ParseFixedFileInfo(*root);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->signature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->productVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->productVersionLS, 0x00000003u);
    EXPECT_EQ(fixed->fileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->fileVersionLS, 0x0003000Cu);

    const auto translation = QueryVersionValue(block, u"\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation);
    // Each number is stored low byte first, so 0x0409 reads 09 04.
    EXPECT_EQ(translation->toByteArray().toHex(), QByteArray("0904b0040704e404"));

    EXPECT_EQ(QueryVersionValue(block, u"\\StringFileInfo\\040904B0\\ProductName")->toByteArray(),
              utf16(QStringLiteral("Corvane Lumora 2003")));
    // Keys match without regard to case.
    EXPECT_EQ(QueryVersionValue(block, u"\\stringfileinfo\\040904b0\\companyname")->toByteArray(),
              utf16(QStringLiteral("Corvane Software")));
    // A node without a value is still found: the answer is present but empty.
    EXPECT_TRUE(QueryVersionValue(block, u"\\VarFileInfo"));
}

TEST(VersionInfo, PathsThatNameNoNodeFail)
{
    const QByteArray block = BuildVersionInfo(sampleFields());
    // A key with one letter too many, a step below a node without children, a language pair
    // without strings, and an unknown name.
    for (const char16_t* path : {u"\\VarFileInfo\\Translations", u"\\VarFileInfo\\Translation\\More",
                                 u"\\StringFileInfo\\040704E4\\ProductName", u"\\Nothing"}) {
        SCOPED_TRACE(QString::fromUtf16(path).toStdString());
        EXPECT_FALSE(QueryVersionValue(block, path));
    }
}

TEST(VersionInfo, BrokenBlocksAnswerNothing)
{
    const QByteArray block = BuildVersionInfo(sampleFields());
    // The first child, StringFileInfo, starts after the root's header (6),
    // key (32), padding (2) and fixed record (52).
    const qsizetype firstChild = 92;
    ASSERT_EQ(QueryVersionValue(block, u"\\StringFileInfo")->size(), 0);
    // Changes one 16-bit word in a copy, so each case breaks a single field. In a node, offset 0
    // holds its length, 2 its value's length and 6 the first unit of its key.
    const auto withWord = [&](qsizetype at, std::uint16_t value) {
        QByteArray bytes = block;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"child of zero length", withWord(firstChild, 0)},
        {"child longer than its parent", withWord(firstChild, static_cast<std::uint16_t>(block.size()))},
        {"root longer than the block", withWord(0, static_cast<std::uint16_t>(block.size() + 4))},
        {"root value longer than the root", withWord(2, 0xFFF0)},
        {"another root key", withWord(6, u'X')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(QueryVersionValue(c.bytes, u"\\VarFileInfo\\Translation"));
    }
    // Every shorter prefix must fail, the empty one included, because the root's length then
    // exceeds the bytes at hand.
    for (qsizetype length = 0; length < block.size(); ++length)
        ASSERT_FALSE(QueryVersionValue(block.left(length), u"\\VarFileInfo\\Translation")) << length;

    // A key that never ends.
    QByteArray endless("\x10\x00\x00\x00\x01\x00", 6);
    // Five units without a closing zero fill the node's stated 16 bytes exactly, so the search for
    // the key's end has to stop at the node's end.
    endless += QByteArray("A\0B\0C\0D\0E\0", 10);
    EXPECT_FALSE(QueryVersionValue(endless, u"\\"));
}

TEST(VersionInfo, FixedRecordNeedsItsSignatureAndFullSize)
{
    FixedFileInfo info;
    info.productVersionMS = 0xFFFFFFFF;
    const QByteArray good = FixedFileInfoBytes(info);
    ASSERT_EQ(good.size(), kFixedFileInfoSize);
    EXPECT_EQ(ParseFixedFileInfo(good)->productVersionMS, 0xFFFFFFFFu);
    EXPECT_FALSE(ParseFixedFileInfo(good.left(kFixedFileInfoSize - 1)));
    // The right signature with its bytes in reverse order.
    info.signature = 0xBD04EFFE;
    EXPECT_FALSE(ParseFixedFileInfo(FixedFileInfoBytes(info)));
}

TEST(VersionInfo, ReadsTheBlockFromTheFilesSection)
{
    QTemporaryDir dir;
    // The version section comes second, so it must be found by name. The QFile is destroyed on
    // return, which flushes the bytes before the path is read.
    const auto writeElf = [&](const QString& name, const QByteArray& section) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(elfimage::WriteElf({{".data", "other"}, {kVersionInfoSection, section}}).bytes);
        return path;
    };
    const QByteArray block = BuildVersionInfo(sampleFields());

    EXPECT_EQ(ReadVersionInfo(writeElf("exact", block)), block);
    // The root's own length decides where the block ends, so trailing zeros in the section are
    // left out of the answer.
    EXPECT_EQ(ReadVersionInfo(writeElf("padded", block + QByteArray(12, '\0'))), block);
    EXPECT_FALSE(ReadVersionInfo(writeElf("cut", block.left(block.size() - 1))));
    EXPECT_FALSE(ReadVersionInfo(writeElf("empty", QByteArray())));
    EXPECT_FALSE(ReadVersionInfo(writeElf("not a block", QByteArray(64, 'x'))));
}

TEST(VersionInfo, VersionTextsParseIntoFourParts)
{
    EXPECT_EQ(ParseVersionParts(QStringLiteral("1.0.0.3")), (VersionParts{1, 0, 0, 3}));
    EXPECT_EQ(ParseVersionParts(QStringLiteral("65535.65535.65535.65535")), (VersionParts{65535, 65535, 65535, 65535}));
    // Each part must fit 16 bits, so 65536 fails where 65535 passes; empty, missing, extra and
    // signed parts fail too.
    for (const char* bad : {"", "1.0.0", "1.0.0.3.4", "1.0.0.65536", "1.0.x.3", "1..0.3", "-1.0.0.3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseVersionParts(QString::fromLatin1(bad)));
    }
}

} // namespace
