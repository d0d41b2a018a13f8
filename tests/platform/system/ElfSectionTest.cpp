/*
 * Checks ReadElfSection, which returns a named section's bytes or an empty optional, on images
 * built in memory and written to a temporary folder. Sound images cover both classes and byte
 * orders, and a copy of the test program processed by objcopy stands for real toolchain output.
 * The other tests start from a valid image and cut it short or change fields at the positions the
 * image reports, so each failure has a known cause. A last one moves the section counts to their
 * alternative place, which must still read.
 */
#include "platform/system/ElfSection.h"

#include "support/ElfImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using elfimage::Format;
using elfimage::Image;
using elfimage::Section;

// The length is given because of the NUL inside: 13 + 1 + 5 = 19 bytes. Without it the array would
// end at "block".
const QByteArray kPayload("version block\0bytes", 19);

class ElfSectionTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("file.elf"))
    {
        // The default name is reused, so a later call replaces the earlier image; Truncate keeps
        // no tail of a longer one.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static Image sample(Format format = {})
    {
        // One decoy's name extends the wanted name and the other's is its beginning, so comparing
        // by prefix in either direction would pick wrong contents.
        return elfimage::WriteElf({{".text", QByteArray(40, '\x90')},
                                   {".versioninfox", "decoy"},
                                   {".versioninfo", kPayload},
                                   {".version", "decoy"}},
                                  format);
    }

    QTemporaryDir m_dir;
};

TEST_F(ElfSectionTest, FindsTheSectionByItsExactNameInEveryClassAndByteOrder)
{
    const struct {
        const char* label;
        Format format;
    } cases[] = {
        {"64-bit little-endian", {true, false}},
        {"64-bit big-endian", {true, true}},
        {"32-bit little-endian", {false, false}},
        {"32-bit big-endian", {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = write(sample(c.format).bytes);
        EXPECT_EQ(ReadElfSection(path, ".versioninfo"), kPayload);
        EXPECT_EQ(ReadElfSection(path, ".version"), QByteArray("decoy"));
        EXPECT_EQ(ReadElfSection(path, ".shstrtab").value_or(QByteArray()).contains(".versioninfo"), true);
        EXPECT_FALSE(ReadElfSection(path, ".versioni"));
        EXPECT_FALSE(ReadElfSection(path, ".data"));
    }
}

TEST_F(ElfSectionTest, ReadsWhatTheToolchainWrites)
{
    // A real executable, given a section by binutils.
    const QString blob = write(kPayload, QStringLiteral("blob.bin"));
    const QString copy = m_dir.filePath(QStringLiteral("with-section"));
    QProcess objcopy;
    objcopy.start(QStringLiteral("objcopy"),
                  {QStringLiteral("--add-section"), QStringLiteral(".versioninfo=") + blob,
                   QCoreApplication::applicationFilePath(), copy});
    ASSERT_TRUE(objcopy.waitForFinished(60000));
    ASSERT_EQ(objcopy.exitCode(), 0) << objcopy.readAllStandardError().toStdString();

    EXPECT_EQ(ReadElfSection(copy, ".versioninfo"), kPayload);
    // The program itself lacks the section, so the payload read above came from the copy.
    EXPECT_FALSE(ReadElfSection(QCoreApplication::applicationFilePath(), ".versioninfo"));
    // The linker's own sections read too: the dynamic loader's path.
    EXPECT_TRUE(ReadElfSection(QCoreApplication::applicationFilePath(), ".interp").value_or(QByteArray()).startsWith("/"));
}

TEST_F(ElfSectionTest, EveryTruncationOfTheFileFails)
{
    const QByteArray whole = sample().bytes;
    // Stops one byte short of the full size. Even that last cut must fail, so a table reaching
    // past the end has to be refused as a whole, not read as far as it goes.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        ASSERT_FALSE(ReadElfSection(write(whole.left(length)), ".versioninfo"));
    }
}

TEST_F(ElfSectionTest, SectionsWithoutContentsOrOutsideTheFileAreNotRead)
{
    // Header 0 is the reserved first entry, so .versioninfo is section 1 and .bss section 2.
    const Image image = elfimage::WriteElf({{".versioninfo", kPayload}, {".bss", "", SHT_NOBITS}});
    const auto patched = [&](qint64 at, int width, std::uint64_t value) {
        // Works on a copy, so the damage of one case does not carry over into the next.
        QByteArray bytes = image.bytes;
        elfimage::putNumber(bytes, at, width, value, false);
        return bytes;
    };
    // Positions of the fields within a section header, counted from 0, as sectionField expects
    // them.
    const int offset = 4;
    const int size = 5;
    const int name = 0;
    // Bounds have to be checked without adding offset and size first: with an offset of 64, a size
    // of UINT64_MAX would wrap to 63 and seem to lie inside the file. A size equal to the file's
    // length fails because the section does not start at 0. Names index 1 exists but points at
    // .versioninfo, which is not a string table.
    const struct {
        const char* label;
        QByteArray bytes;
        const char* section;
    } cases[] = {
        {"no contents in the file", image.bytes, ".bss"},
        {"size runs past the end", patched(image.sectionField(1, size), 8, static_cast<std::uint64_t>(image.bytes.size())), ".versioninfo"},
        {"size wraps around", patched(image.sectionField(1, size), 8, UINT64_MAX), ".versioninfo"},
        {"offset past the end", patched(image.sectionField(1, offset), 8, static_cast<std::uint64_t>(image.bytes.size()) + 1), ".versioninfo"},
        {"section far larger than any block", patched(image.sectionField(1, size), 8, kMaxElfSectionSize + 1), ".versioninfo"},
        {"name outside the names section", patched(image.sectionField(1, name), 4, 100000), ".versioninfo"},
        {"section table past the end", patched(image.sectionTableField, 8, 1u << 30), ".versioninfo"},
        {"names index past the table", patched(image.namesIndexField, 2, 40), ".versioninfo"},
        {"names index not a string table", patched(image.namesIndexField, 2, 1), ".versioninfo"},
        {"section entries too small", patched(image.sectionEntrySizeField, 2, 16), ".versioninfo"},
        {"unknown class", patched(EI_CLASS, 1, 7), ".versioninfo"},
        {"unknown byte order", patched(EI_DATA, 1, 0), ".versioninfo"},
        {"no magic", patched(0, 1, 0x7E), ".versioninfo"},
        {"plain text", QByteArray("just some text, long enough to pass for a header of an ELF file..."), ".versioninfo"},
        {"empty file", QByteArray(), ".versioninfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(ReadElfSection(write(c.bytes), c.section));
    }
    EXPECT_FALSE(ReadElfSection(m_dir.filePath(QStringLiteral("missing")), ".versioninfo"));
    EXPECT_FALSE(ReadElfSection(m_dir.path(), ".versioninfo")) << "a folder is no file";
}

TEST_F(ElfSectionTest, FollowsTheCountsKeptInTheFirstSectionHeader)
{
    // Files with very many sections put the count and the names index in section 0.
    Image image = sample();
    // Four sample sections and .shstrtab make five, plus the reserved header 0. The names section
    // is the last, at index 5.
    const auto count = static_cast<std::uint64_t>(5 + 1);
    // A count of 0 sends the reader to the size field of header 0, and SHN_XINDEX sends it to the
    // link field there.
    elfimage::putNumber(image.bytes, image.sectionCountField, 2, 0, false);
    elfimage::putNumber(image.bytes, image.namesIndexField, 2, SHN_XINDEX, false);
    elfimage::putNumber(image.bytes, image.sectionField(0, 5), 8, count, false);
    elfimage::putNumber(image.bytes, image.sectionField(0, 6), 4, 5, false);
    EXPECT_EQ(ReadElfSection(write(image.bytes), ".versioninfo"), kPayload);
}

} // namespace
