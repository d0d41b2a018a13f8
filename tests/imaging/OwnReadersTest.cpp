// Our own readers (BMP, Targa, PCX, PNM, Sun raster, PGX) against the
// fixtures that make-own-fixtures.sh makes with Debian's encoders.
#include "OwnFixtures.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using imaging::DecodeStatus;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Lets a failed check print a word instead of a number. The switch has no default, so a compiler
// can warn when the enum gains a value that isn't named here.
const char* statusName(DecodeStatus status)
{
    switch (status) {
    case DecodeStatus::Ok: return "Ok";
    case DecodeStatus::NotThisFormat: return "NotThisFormat";
    case DecodeStatus::Truncated: return "Truncated";
    case DecodeStatus::Corrupt: return "Corrupt";
    case DecodeStatus::Unsupported: return "Unsupported";
    case DecodeStatus::TooLarge: return "TooLarge";
    case DecodeStatus::Stopped: return "Stopped";
    }
    return "?";
}

// Empty when every sample is within tolerance, else where it first is not.
std::string firstDifference(const QImage& actual, const QImage& expected, int tolerance)
{
    // Sizes come first: the loops run over the expected size, so a smaller actual picture would
    // otherwise be read outside its bounds.
    if (actual.size() != expected.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected "
            + std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // pixel() gives plain, unpremultiplied ARGB whatever the image format, so two pictures
            // stored in different formats can still be compared.
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            // The tolerance applies to each channel on its own, not to their sum: with a tolerance
            // of 1, a pixel that is off by 1 in all four channels still passes.
            const int worst = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                        std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            if (worst > tolerance) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is #%08x, expected #%08x", x, y, a, e);
                return text;
            }
        }
    }
    return {};
}

// Judges by the pixel values, not the format, so a picture with an alpha channel in which every
// alpha is 255 counts as opaque.
bool allOpaque(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) != 255)
                return false;
    return true;
}

// Hands the caller's picture on as it is, so a test can fill it beforehand and see what the reader
// does with the old content.
DecodeStatus decode(imaging::ReadFunction read, const Bytes& bytes, QImage& picture)
{
    return read(imaging::FileBytes(bytes.data(), bytes.size()), picture);
}

// Copies up to the first zero byte and leaves that byte out. Samples that contain a zero must
// therefore be written as a Bytes list, as some PNM and PGX cases below are.
Bytes text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

// Overwrites bytes in place, lowest first: putLe(b, 10, 54, 4) stores 36 00 00 00 in hexadecimal.
// The vector must already reach to at + size, since nothing grows or checks it, and bits of the
// value above size bytes are dropped.
void putLe(Bytes& b, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same with the highest byte first, for Sun raster fields: putBe(b, 16, 12, 4) stores 00 00 00
// 0C.
void putBe(Bytes& b, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

// A well-formed 2 x 2 24-bit bottom-up bitmap to break one field of.
Bytes bmp24()
{
    // 14 bytes of file header and 40 of picture header, then two rows of 8 bytes: two pixels take
    // 6, padded to a multiple of four. The pixels stay zero, so black.
    Bytes b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    // Where the pixels start. A test that inserts masks or a colour table after the header has to
    // move this offset by the same number of bytes.
    putLe(b, 10, 54, 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, 2, 4);
    putLe(b, 22, 2, 4);
    putLe(b, 26, 1, 2);
    putLe(b, 28, 24, 2);
    return b;
}

// A well-formed 2 x 2 true-colour Targa.
Bytes tga24()
{
    // An 18-byte header and 2 x 2 x 3 bytes of pixels, as Targa rows have no padding. The fill
    // covers the header too, so the next line has to clear it before any field is set.
    Bytes b(18 + 12, 0x40);
    std::fill(b.begin(), b.begin() + 18, 0);
    // Type 2 is raw true colour. The descriptor in byte 17 stays 0, which means no alpha bits and
    // the bottom row stored first.
    b[2] = 2;
    putLe(b, 12, 2, 2);
    putLe(b, 14, 2, 2);
    b[16] = 24;
    return b;
}

// A well-formed 2 x 2 24-bit PCX in three planes, uncompressed.
Bytes pcx24()
{
    // After the 128-byte header come two lines of three planes with 2 bytes each, so 12 bytes, all
    // 0x33.
    Bytes b(128 + 12, 0x33);
    std::fill(b.begin(), b.begin() + 128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    // Zero turns the run-length encoding off, so bytes from 0xC0 up are plain data and not run
    // markers.
    b[2] = 0;
    b[3] = 8;
    // The edges are inclusive and the left and top ones stay 0, so a right edge of 1 means a width
    // of 2.
    putLe(b, 8, 1, 2);  // xmax
    putLe(b, 10, 1, 2); // ymax
    b[65] = 3;
    // Bytes per line of a single plane, not of all three together.
    putLe(b, 66, 2, 2);
    return b;
}

// A well-formed 2 x 2 24-bit Sun raster.
Bytes sun24()
{
    // A 32-byte header, then two rows of 6 bytes. Sun rows are padded to an even length, which 6
    // already is.
    Bytes b(32 + 12, 0x22);
    std::fill(b.begin(), b.begin() + 32, 0);
    putBe(b, 0, 0x59A66A95, 4);
    putBe(b, 4, 2, 4);
    putBe(b, 8, 2, 4);
    putBe(b, 12, 24, 4);
    // The declared length of the pixel data, 2 x 2 x 3 = 12. The type after it is 1 for raw data;
    // 2 would be run-length encoded.
    putBe(b, 16, 12, 4);
    putBe(b, 20, 1, 4);
    return b;
}

// Takes the bytes by value, so the change works on a copy and a named base file can serve several
// cases.
template <typename Change>
Bytes changed(Bytes b, Change change)
{
    change(b);
    return b;
}

// One damaged file, the reader it goes to and the exact refusal expected.
struct MalformedCase {
    const char* what;
    imaging::ReadFunction read;
    Bytes bytes;
    DecodeStatus expected;
};

// Most entries start from a well-formed file and change only what the case needs, so the refusal
// can be put down to that change. Targa tends to answer NotThisFormat where other readers say
// Corrupt: having no signature, it can't tell a damaged Targa from another format.
std::vector<MalformedCase> malformedCases()
{
    using namespace imaging;
    // Some values need working out. A height of 0xFFFFFFFE is -2 when read as signed, so the rows
    // run top-down. The mask 0x00FF00F0 has two separate groups of set bits. A bitmap cut to 60
    // bytes keeps 6 of the 8 bytes of a padded row. The Targa packet 0x81 announces a run of two
    // pixels, but only 2 of its 3 colour bytes follow. The PCX left edge of 5 lies beyond the
    // right edge of 1. "P6 2 2 255" lacks the whitespace that ends a PNM header.
    return {
        {"bitmap signature alone", readBmp, text("BM"), DecodeStatus::NotThisFormat},
        {"bitmap header size unknown", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 14, 99, 4); }), DecodeStatus::NotThisFormat},
        {"bitmap width zero", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 18, 0, 4); }), DecodeStatus::Corrupt},
        {"bitmap negative width", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 18, 0xFFFFFFFE, 4); }), DecodeStatus::Corrupt},
        {"bitmap depth 7", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 28, 7, 2); }), DecodeStatus::Corrupt},
        {"bitmap compression unknown", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 30, 9, 4); }), DecodeStatus::Unsupported},
        {"bitmap RLE8 at 24 bits", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 30, 1, 4); }), DecodeStatus::Corrupt},
        {"bitmap run-length top-down", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 28, 8, 2); putLe(b, 30, 1, 4); putLe(b, 22, 0xFFFFFFFE, 4); }), DecodeStatus::Corrupt},
        {"bitmap of 60000 x 60000", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 18, 60000, 4); putLe(b, 22, 60000, 4); }), DecodeStatus::TooLarge},
        {"bitmap height -2^31", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 22, 0x80000000, 4); }), DecodeStatus::TooLarge},
        {"bitmap pixels past the end", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 10, 5000, 4); }), DecodeStatus::Truncated},
        {"bitmap pixels inside the header", readBmp, changed(bmp24(), [](Bytes& b) { putLe(b, 10, 20, 4); }), DecodeStatus::Corrupt},
        {"bitmap mask with a gap", readBmp, changed(bmp24(), [](Bytes& b) { b.resize(b.size() + 12); putLe(b, 28, 32, 2); putLe(b, 30, 3, 4); putLe(b, 10, 66, 4); putLe(b, 54, 0x00FF00F0, 4); putLe(b, 58, 0xFF00, 4); putLe(b, 62, 0xFF, 4); }), DecodeStatus::Corrupt},
        {"bitmap without pixel rows", readBmp, changed(bmp24(), [](Bytes& b) { b.resize(60); }), DecodeStatus::Truncated},
        {"targa type 4", readTarga, changed(tga24(), [](Bytes& b) { b[2] = 4; }), DecodeStatus::NotThisFormat},
        {"targa 20 bits", readTarga, changed(tga24(), [](Bytes& b) { b[16] = 20; }), DecodeStatus::NotThisFormat},
        {"targa mapped without a map", readTarga, changed(tga24(), [](Bytes& b) { b[2] = 1; b[16] = 8; }), DecodeStatus::NotThisFormat},
        {"targa map entries of 12 bits", readTarga, changed(tga24(), [](Bytes& b) { b[1] = 1; putLe(b, 5, 2, 2); b[7] = 12; }), DecodeStatus::NotThisFormat},
        {"targa width zero", readTarga, changed(tga24(), [](Bytes& b) { putLe(b, 12, 0, 2); }), DecodeStatus::NotThisFormat},
        {"targa interleaved", readTarga, changed(tga24(), [](Bytes& b) { b[17] = 0x40; }), DecodeStatus::NotThisFormat},
        {"targa alpha bits at 24 bits", readTarga, changed(tga24(), [](Bytes& b) { b[17] = 8; }), DecodeStatus::NotThisFormat},
        {"targa header alone", readTarga, changed(tga24(), [](Bytes& b) { b.resize(18); }), DecodeStatus::NotThisFormat},
        {"targa map longer than the file", readTarga, changed(tga24(), [](Bytes& b) { b[1] = 1; putLe(b, 5, 300, 2); b[7] = 24; }), DecodeStatus::NotThisFormat},
        {"targa raw, less than a row", readTarga, changed(tga24(), [](Bytes& b) { b.resize(18 + 5); }), DecodeStatus::Truncated},
        {"targa run-length, first packet cut", readTarga, changed(tga24(), [](Bytes& b) { b[2] = 10; b.resize(18 + 3); b[18] = 0x81; }), DecodeStatus::Truncated},
        {"targa of 65535 x 65535", readTarga, changed(tga24(), [](Bytes& b) { putLe(b, 12, 65535, 2); putLe(b, 14, 65535, 2); b[16] = 32; }), DecodeStatus::TooLarge},
        {"pcx version 1", readPcx, changed(pcx24(), [](Bytes& b) { b[1] = 1; }), DecodeStatus::NotThisFormat},
        {"pcx 2 bits in one plane", readPcx, changed(pcx24(), [](Bytes& b) { b[3] = 2; b[65] = 1; }), DecodeStatus::NotThisFormat},
        {"pcx right edge left of left edge", readPcx, changed(pcx24(), [](Bytes& b) { putLe(b, 4, 5, 2); }), DecodeStatus::Corrupt},
        {"pcx lines shorter than the width", readPcx, changed(pcx24(), [](Bytes& b) { putLe(b, 66, 1, 2); }), DecodeStatus::Corrupt},
        {"pcx header alone", readPcx, changed(pcx24(), [](Bytes& b) { b.resize(128); }), DecodeStatus::Truncated},
        {"pcx short header", readPcx, changed(pcx24(), [](Bytes& b) { b.resize(60); }), DecodeStatus::NotThisFormat},
        {"pnm P7", readPnm, text("P7\nWIDTH 1\n"), DecodeStatus::NotThisFormat},
        {"pnm P6 glued to a number", readPnm, text("P61 1 255\n"), DecodeStatus::NotThisFormat},
        {"pnm width zero", readPnm, text("P5 0 5 255\nabcde"), DecodeStatus::Corrupt},
        {"pnm maxval zero", readPnm, text("P5 1 1 0\na"), DecodeStatus::Corrupt},
        {"pnm maxval 70000", readPnm, text("P5 1 1 70000\naa"), DecodeStatus::Corrupt},
        {"pnm width beyond any picture", readPnm, text("P5 99999999999 1 255\na"), DecodeStatus::Corrupt},
        {"pnm of 1000000 x 1000000", readPnm, text("P5 1000000 1000000 255\na"), DecodeStatus::TooLarge},
        {"pnm header cut before its end", readPnm, text("P6 2 2 255"), DecodeStatus::Truncated},
        {"pnm header cut in a comment", readPnm, text("P6 2 # 2 255"), DecodeStatus::Truncated},
        {"pnm without samples", readPnm, text("P5 2 2 255\n"), DecodeStatus::Truncated},
        {"pnm text without numbers", readPnm, text("P2 2 1 255\n x y"), DecodeStatus::Truncated},
        {"sun depth 4", readSunRaster, changed(sun24(), [](Bytes& b) { putBe(b, 12, 4, 4); }), DecodeStatus::Unsupported},
        {"sun type TIFF", readSunRaster, changed(sun24(), [](Bytes& b) { putBe(b, 20, 4, 4); }), DecodeStatus::Unsupported},
        {"sun map type 3", readSunRaster, changed(sun24(), [](Bytes& b) { putBe(b, 24, 3, 4); }), DecodeStatus::Unsupported},
        {"sun width zero", readSunRaster, changed(sun24(), [](Bytes& b) { putBe(b, 4, 0, 4); }), DecodeStatus::Corrupt},
        {"sun of 2^31 x 2", readSunRaster, changed(sun24(), [](Bytes& b) { putBe(b, 4, 0x80000000, 4); }), DecodeStatus::TooLarge},
        {"sun map swallowing the pixels", readSunRaster, changed(sun24(), [](Bytes& b) { putBe(b, 24, 1, 4); putBe(b, 28, 0xFFFFFFFF, 4); }), DecodeStatus::Truncated},
        {"sun header cut", readSunRaster, changed(sun24(), [](Bytes& b) { b.resize(20); }), DecodeStatus::Truncated},
        {"pgx unknown byte order", readPgx, text("PG XX + 8 1 1\na"), DecodeStatus::NotThisFormat},
        {"pgx depth 17", readPgx, text("PG ML + 17 1 1\naa"), DecodeStatus::Unsupported},
        {"pgx depth 0", readPgx, text("PG ML + 0 1 1\na"), DecodeStatus::Corrupt},
        {"pgx junk after the header", readPgx, text("PG ML + 8 1 1 x\na"), DecodeStatus::Corrupt},
        {"pgx header cut", readPgx, text("PG ML + 8 1"), DecodeStatus::Truncated},
        {"pgx without samples", readPgx, text("PG LM + 16 2 2\n"), DecodeStatus::Truncated},
        {"pgx far larger than its data", readPgx, text("PG ML + 8 1000000 1000000\na"), DecodeStatus::Truncated},
    };
}

} // namespace

// The main check of correct decoding. An ASSERT ends the whole test at the first bad entry, while
// an EXPECT lets the remaining fixtures run.
TEST(OwnReaders, EveryFixtureDecodesToItsReference)
{
    const auto entries = ownfixtures::manifest();
    // Without this, a missing or empty manifest would let the loop run zero times and the test
    // pass.
    ASSERT_FALSE(entries.empty()) << "no own-manifest.tsv in " << LUMORA_TEST_DATA;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.fixture);
        const auto read = ownfixtures::ownReader(e.reader);
        ASSERT_NE(read, nullptr) << e.reader;
        const QImage expected = ownfixtures::readReference(e.reference);
        // A reference that can't be read must fail under its own name here, and not later as a
        // difference in size.
        ASSERT_FALSE(expected.isNull()) << e.reference;
        QImage picture;
        const DecodeStatus status = decode(read, ownfixtures::readFixture(e.fixture), picture);
        ASSERT_EQ(status, DecodeStatus::Ok) << statusName(status);
        // Comparing with the empty string makes the failure message show the first differing pixel
        // and both its values.
        EXPECT_EQ(firstDifference(picture, expected, e.tolerance), "");
        // Opaque pictures must not claim an alpha channel: it costs blending on every paint.
        if (allOpaque(expected)) {
            EXPECT_FALSE(picture.hasAlphaChannel());
        }
    }
}

// Checks the reason as well as the refusal, so a file that is refused for the wrong cause fails
// too.
TEST(OwnReaders, MalformedHeadersAreRefusedWithTheRightReason)
{
    for (const auto& c : malformedCases()) {
        SCOPED_TRACE(c.what);
        // Starts with a real picture on purpose. A default QImage is already null, so the last
        // check would pass even if the reader left its argument alone; this way it shows that a
        // refusal clears it.
        QImage picture(1, 1, QImage::Format_RGB32);
        const DecodeStatus status = decode(c.read, c.bytes, picture);
        // Compares the names, not the enum values, so a failure reads as "Truncated" against
        // "Corrupt".
        EXPECT_STREQ(statusName(status), statusName(c.expected));
        EXPECT_TRUE(picture.isNull());
    }
}

// Every prefix of every fixture: no crash or out-of-bounds read (the
// sanitised build checks that), and a picture only of the full size.
TEST(OwnReaders, TruncatedPrefixesNeverCrash)
{
    for (const auto& e : ownfixtures::manifest()) {
        SCOPED_TRACE(e.fixture);
        const Bytes whole = ownfixtures::readFixture(e.fixture);
        const QImage expected = ownfixtures::readReference(e.reference);
        const auto read = ownfixtures::ownReader(e.reader);
        // Starts with the empty file and stops one byte short of the whole one, which the
        // reference test covers. Every prefix is copied and decoded, so the time grows with the
        // square of the fixture's size: keep fixtures small.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            // A copy of exactly this length, so reading past it is caught.
            const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            QImage picture;
            const DecodeStatus status = decode(read, prefix, picture);
            // Which status a given length gets is left open. What must hold is that status and
            // picture agree: Ok comes with the full size, anything else with a null picture.
            if (status == DecodeStatus::Ok)
                ASSERT_EQ(picture.size(), expected.size()) << "prefix " << length;
            else
                ASSERT_TRUE(picture.isNull()) << "prefix " << length;
        }
    }
}

// A short file shows the rows it holds; the missing ones stay black.
TEST(OwnReaders, ShortRawFilesShowTheRowsTheyHold)
{
    // A cut at the end takes the rows stored last. Files stored top-down keep rows from the top,
    // bottom-up ones keep them from the bottom, so one of the two counts is 0 in each case.
    struct Case {
        const char* fixture;
        const char* reference;
        std::size_t cut; // bytes removed from the end
        int wholeRowsFromTop;
        int wholeRowsFromBottom;
    };
    // Cuts are written as bytes per row times rows. The bitmap counts 40 a row, which is 13 x 3 =
    // 39 padded to a multiple of four; Targa has no padding and counts 39. The extra 5 and 1 bytes
    // of the PNM and Sun cases break into one more row, which then no longer counts as whole.
    const Case cases[] = {
        {"own/pnm-p6.ppm", "own/pnm-rgb.pam", 13 * 3 * 2 + 5, 4, 0},
        {"own/bmp-windows-24.bmp", "own/bmp-windows-24.pam", 40 * 3, 0, 4},
        {"own/tga-2-24.tga", "own/tga-rgb.pam", 13 * 3 * 3, 0, 4},
        {"own/sun-24bit.ras", "own/sun-rgbmany.pam", 60 * 2 + 1, 12, 0},
        {"own/pgx-ML-u16.pgx", "own/pgx-ML-u16.pam", 26 * 4, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string fixture = c.fixture;
        const auto entries = ownfixtures::manifest();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.fixture == fixture; });
        // The entry is dereferenced below to find the reader, so a fixture missing from the
        // manifest has to stop the test here.
        ASSERT_NE(entry, entries.end());
        Bytes bytes = ownfixtures::readFixture(c.fixture);
        // The sizes are unsigned, so a cut must be smaller than its fixture or the subtraction
        // wraps round to a huge size.
        bytes.resize(bytes.size() - c.cut);
        const QImage expected = ownfixtures::readReference(c.reference);
        QImage picture;
        ASSERT_EQ(decode(ownfixtures::ownReader(entry->reader), bytes, picture), DecodeStatus::Ok);
        const int kept = c.wholeRowsFromTop + c.wholeRowsFromBottom;
        // The first row to compare: 0 when rows are kept from the top, else the height less the
        // rows kept. With 4 kept at the bottom of a picture 7 rows high it would be row 3.
        const int firstKept = c.wholeRowsFromTop > 0 ? 0 : expected.height() - kept;
        // Only whole rows are compared, and exactly, with a tolerance of 0. What a partly stored
        // row shows is not checked.
        EXPECT_EQ(firstDifference(picture.copy(0, firstKept, expected.width(), kept),
                                  expected.copy(0, firstKept, expected.width(), kept), 0), "");
        // The row furthest from the kept ones is certain to be missing: the last row for top-down
        // files, row 0 for bottom-up ones.
        const int missingRow = c.wholeRowsFromTop > 0 ? expected.height() - 1 : 0;
        EXPECT_EQ(picture.pixel(0, missingRow), qRgb(0, 0, 0));
    }
}

// Content the fixtures do not reach: clamping, odd spacing, indexes outside
// the colour table, runs across lines.
TEST(OwnReaders, UnusualContentDecodesAsAViewerShouldShowIt)
{
    // Only one row is compared, the top one unless the case says otherwise, and its list of pixels
    // also fixes the width expected.
    struct Case {
        const char* what;
        imaging::ReadFunction read;
        Bytes bytes;
        std::vector<QRgb> pixels; // one row, left to right
        int row = 0;
    };
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    Bytes bmpIndexes = bmp24();
    putLe(bmpIndexes, 28, 8, 2);
    putLe(bmpIndexes, 46, 2, 4); // two colours used
    // Two table entries of blue, green, red and an unused byte, so index 1 is qRgb(60, 50, 40).
    // They push the pixels from 54 to 62, so the writes at 62 and beyond have to come after this
    // insert.
    bmpIndexes.insert(bmpIndexes.begin() + 54, {10, 20, 30, 0, 40, 50, 60, 0});
    putLe(bmpIndexes, 10, 62, 4);
    // At 8 bits a row is two indexes padded to 4 bytes, which puts the second stored row at 62 +
    // 4. The bytes left over from the 24-bit rows do no harm at the end.
    std::fill(bmpIndexes.begin() + 62, bmpIndexes.end(), 0);
    bmpIndexes[62 + 4] = 1; // top row (stored second): index 1, then index 7
    bmpIndexes[62 + 5] = 7;
    Bytes tgaMapped = tga24();
    tgaMapped[1] = 1;
    tgaMapped[2] = 1;
    putLe(tgaMapped, 3, 10, 2); // map starts at index 10
    putLe(tgaMapped, 5, 1, 2);
    tgaMapped[7] = 24;
    tgaMapped[16] = 8;
    // Top row first, so the two indexes written below belong to row 0.
    tgaMapped[17] = 0x20;
    // The single map entry, blue 1, green 2, red 3, goes between header and pixels and moves the
    // pixels to byte 21.
    tgaMapped.insert(tgaMapped.begin() + 18, {1, 2, 3});
    // Index 10 less the map's start of 10 is entry 0, qRgb(3, 2, 1). Index 9 on the next line lies
    // before the map and has to come out black.
    tgaMapped[21] = 10;
    tgaMapped[22] = 9;
    Bytes tgaZeroAlpha = tga24();
    // 32 bits, but the descriptor still declares no alpha bits and every fourth byte is 0. Taken
    // as alpha, those zeros would make the whole picture invisible, so it is expected to be
    // opaque.
    tgaZeroAlpha[16] = 32;
    tgaZeroAlpha.resize(18 + 16);
    std::fill(tgaZeroAlpha.begin() + 18, tgaZeroAlpha.end(), 0);
    tgaZeroAlpha[18 + 8] = 200; // stored second, so the top row: blue 200
    Bytes pcxRunAcrossLines = pcx24();
    // The case checks row 1, which gets its pixels only if the run goes on past the first line. In
    // 0xC4 the two top bits mark a run and the low six give its length, 4: two bytes for each of
    // two lines.
    pcxRunAcrossLines[2] = 1; // run-length encoded
    pcxRunAcrossLines[65] = 1; // one plane of palette indexes, grey without a palette
    pcxRunAcrossLines.resize(128 + 2);
    pcxRunAcrossLines[128] = 0xC4; // one run of four covers both lines
    pcxRunAcrossLines[129] = 5;
    // 2 x 2, 32 bits with red, green, blue and alpha masks after a 40-byte header.
    Bytes bmpAlphaFields = bmp24();
    putLe(bmpAlphaFields, 28, 32, 2);
    // Compression 6 means bit fields with a fourth mask for alpha. The 16 bytes of masks follow
    // the 40-byte header, so the pixels start at 54 + 16 = 70.
    putLe(bmpAlphaFields, 30, 6, 4);
    putLe(bmpAlphaFields, 10, 70, 4);
    bmpAlphaFields.insert(bmpAlphaFields.begin() + 54, 16, 0);
    // Masks apply to the pixel read as a little-endian number, so 0x0000FF00 picks the second byte
    // in the file.
    putLe(bmpAlphaFields, 54, 0x0000FF00, 4); // red in the second byte
    putLe(bmpAlphaFields, 58, 0x00FF0000, 4);
    putLe(bmpAlphaFields, 62, 0xFF000000, 4);
    putLe(bmpAlphaFields, 66, 0x000000FF, 4); // alpha in the first
    // By these masks the bytes are alpha, red, green, blue: the first pixel is qRgba(10, 20, 30,
    // 0x80). They are copied 8 bytes into the pixels because the top row is stored second.
    const Bytes topPixels{0x80, 10, 20, 30, 0xFF, 40, 50, 60};
    std::copy(topPixels.begin(), topPixels.end(), bmpAlphaFields.begin() + 70 + 8);
    // The same bytes under another header size: 40 + 16 = 56 makes the masks part of the header.
    // Neither they nor the pixels move, so both files must give the same picture.
    const Bytes bmpAlphaFieldsInHeader = changed(bmpAlphaFields, [](Bytes& b) { putLe(b, 14, 56, 4); });
    // 2 x 2 in four bit planes, version 3: no palette, so the EGA colours.
    Bytes pcxEga = pcx24();
    pcxEga[1] = 3;
    pcxEga[3] = 1;
    pcxEga[65] = 4;
    // Two pixels of one bit fit in a single byte, so the file holds 2 lines x 4 planes x 1 byte =
    // 8 bytes of data.
    putLe(pcxEga, 66, 1, 2);
    std::fill(pcxEga.begin() + 16, pcxEga.begin() + 64, 0x77); // junk where later versions keep colours
    pcxEga.resize(128 + 8);
    // The leftmost pixel is the highest bit, and plane 0 gives the lowest bit of the index. The
    // left pixel has 1, 0, 1, 0 in planes 0 to 3, which makes 5; the right one has 1, 1, 0, 0,
    // which makes 3. Encoding is off, so 0xC0 is data here.
    const Bytes egaTopLine{0xC0, 0x40, 0x80, 0x00}; // planes 0 to 3: indexes 1 + 4 = 5 and 1 + 2 = 3
    std::copy(egaTopLine.begin(), egaTopLine.end(), pcxEga.begin() + 128);
    // 2 x 2 in one bit plane: monochrome whatever the version and the header colours.
    Bytes pcxMono = pcx24();
    pcxMono[3] = 1;
    pcxMono[65] = 1;
    putLe(pcxMono, 66, 1, 2);
    pcxMono.resize(128 + 2);
    pcxMono[128] = 0x40; // top line: 0 then 1
    pcxMono[129] = 0x80;
    const Bytes pcxMonoVersion3 = changed(pcxMono, [](Bytes& b) { b[1] = 3; });
    // Makes the first two header colours 10 77 77 and 77 77 77 in hexadecimal. A reader that used
    // them would not give the black and white expected.
    const Bytes pcxMonoColoured = changed(pcxMono, [](Bytes& b) { std::fill(b.begin() + 16, b.begin() + 22, 0x77); b[16] = 0x10; });
    // 8 bits claiming 300 colours, all 300 in the file: only 256 can be indexed.
    Bytes bmpManyColours = bmp24();
    putLe(bmpManyColours, 28, 8, 2);
    putLe(bmpManyColours, 46, 300, 4);
    Bytes colours(300 * 4, 0);
    // Entry i is the grey i % 256, the multiplication copying it into blue, green and red. Entry
    // 255 is white and entry 256 is black again, so index 255 shows whether the right entry is
    // used.
    for (std::size_t i = 0; i < 300; ++i)
        putLe(colours, i * 4, static_cast<std::uint32_t>(i % 256) * 0x010101u, 4);
    bmpManyColours.insert(bmpManyColours.begin() + 54, colours.begin(), colours.end());
    // The pixels come after all 300 entries, 300 x 4 = 1200 bytes, although only 256 of them can
    // be used.
    putLe(bmpManyColours, 10, 54 + 1200, 4);
    bmpManyColours[54 + 1200 + 4] = 255; // top row (stored second): index 255, then 0
    // Run-length encoded, its length left zero as old writers leave it: the
    // data runs to the end of the file. No byte is the escape (0x80), so
    // each stands for itself.
    const Bytes sunEncodedWithoutLength = changed(sun24(), [](Bytes& b) {
        putBe(b, 16, 0, 4);
        putBe(b, 20, 2, 4);
        // Stored as blue, green, red, so the first pixel is qRgb(30, 20, 10). The bottom row keeps
        // its 0x22 bytes.
        const Bytes topRow{10, 20, 30, 40, 50, 60};
        std::copy(topRow.begin(), topRow.end(), b.begin() + 32);
    });
    // Samples are scaled to 255 and rounded. With maxval 100, 50 gives 127.5 and so 128, while 200
    // is clamped to 100 and gives 255. With 65535, 128 is 0.498 and becomes 0, 129 is 0.502 and
    // becomes 1, and 0xFF00 becomes 254. Signed PGX samples are shifted up by half the range: 0x80
    // is -128 and gives 0, a 0 gives 128. In a P1 bitmap the digit 1 is black.
    const Case cases[] = {
        {"sun run-length encoded without a declared length", imaging::readSunRaster, sunEncodedWithoutLength,
         {qRgb(30, 20, 10), qRgb(60, 50, 40)}},
        {"pcx one plane, version 3", imaging::readPcx, pcxMonoVersion3, {black, white}},
        {"pcx one plane with header colours", imaging::readPcx, pcxMonoColoured, {black, white}},
        {"bmp 8 bits with more than 256 colours", imaging::readBmp, bmpManyColours, {white, black}},
        {"pnm samples above maxval clamp", imaging::readPnm, Bytes{'P', '5', ' ', '4', ' ', '1', ' ', '1', '0', '0', '\n', 0, 50, 100, 200},
         {black, qRgb(128, 128, 128), white, white}},
        {"pnm 16-bit samples round", imaging::readPnm, Bytes{'P', '5', ' ', '3', ' ', '1', ' ', '6', '5', '5', '3', '5', '\n', 0, 128, 0, 129, 0xFF, 0x00},
         {black, qRgb(1, 1, 1), qRgb(254, 254, 254)}},
        {"pnm plain bitmap digits without spaces", imaging::readPnm, text("P1 4 1\n0101"), {white, black, white, black}},
        {"pnm plain text with comments between samples", imaging::readPnm, text("P2 2 1 10 #c\n10 # five?\n 5"), {white, qRgb(128, 128, 128)}},
        {"pgx signed 8 bits", imaging::readPgx, Bytes{'P', 'G', ' ', 'M', 'L', ' ', '-', '8', ' ', '3', ' ', '1', '\n', 0x80, 0, 0x7F},
         {black, qRgb(128, 128, 128), white}},
        {"pgx values above the depth clamp", imaging::readPgx, Bytes{'P', 'G', ' ', 'L', 'M', ' ', '+', '4', ' ', '2', ' ', '1', '\r', '\n', 15, 200},
         {white, white}},
        {"bmp index beyond the colours used", imaging::readBmp, bmpIndexes, {qRgb(60, 50, 40), black}},
        {"bmp alpha bit fields in any order", imaging::readBmp, bmpAlphaFields, {qRgba(10, 20, 30, 0x80), qRgba(40, 50, 60, 0xFF)}},
        {"bmp alpha bit fields inside a 56-byte header", imaging::readBmp, bmpAlphaFieldsInHeader, {qRgba(10, 20, 30, 0x80), qRgba(40, 50, 60, 0xFF)}},
        {"pcx version 3 in bit planes", imaging::readPcx, pcxEga, {qRgb(0xAA, 0x00, 0xAA), qRgb(0x00, 0xAA, 0xAA)}},
        {"targa index outside the map", imaging::readTarga, tgaMapped, {qRgb(3, 2, 1), black}},
        {"pcx run carried over to the next line", imaging::readPcx, pcxRunAcrossLines, {qRgb(5, 5, 5), qRgb(5, 5, 5)}, 1},
        {"pcx without encoding", imaging::readPcx, pcx24(), {qRgb(0x33, 0x33, 0x33), qRgb(0x33, 0x33, 0x33)}},
        {"targa 32 bits, alpha neither declared nor used", imaging::readTarga, tgaZeroAlpha, {qRgb(0, 0, 200), black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage picture;
        ASSERT_EQ(decode(c.read, c.bytes, picture), DecodeStatus::Ok);
        // Must stop the test on a mismatch, since the loop below uses x as an index into the
        // expected pixels.
        ASSERT_EQ(picture.width(), static_cast<int>(c.pixels.size()));
        for (int x = 0; x < picture.width(); ++x)
            EXPECT_EQ(picture.pixel(x, c.row), c.pixels[static_cast<std::size_t>(x)]) << "x " << x;
        // The picture should have an alpha channel exactly when an expected pixel is not opaque,
        // so both a needless and a missing channel fail.
        const bool opaque = std::all_of(c.pixels.begin(), c.pixels.end(), [](QRgb p) { return qAlpha(p) == 255; });
        EXPECT_EQ(picture.hasAlphaChannel(), !opaque);
    }
}

// Targa has no signature: it must refuse every file of the formats detected
// after it, whole or cut short, or they would never reach their own reader.
TEST(OwnReaders, FilesOfLaterFormatsFallThroughTarga)
{
    // Counts the files tried, so that the check at the end fails if the manifest is missing or has
    // shrunk.
    int checked = 0;
    for (const auto& e : ownfixtures::manifest()) {
        // Left out because they don't come after Targa: its own files, which it should accept, and
        // the bitmaps.
        if (e.reader == "BMP" || e.reader == "Targa")
            continue;
        SCOPED_TRACE(e.fixture);
        const Bytes whole = ownfixtures::readFixture(e.fixture);
        // Unlike the crash test, this one includes the full length, as the whole file must be
        // refused too.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            QImage picture;
            const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_EQ(decode(imaging::readTarga, prefix, picture), DecodeStatus::NotThisFormat) << "prefix " << length;
        }
        ++checked;
    }
    // JPEG 2000 files, fetched by name and not through the manifest, and tried only whole.
    for (const char* name : {"own/later-codestream.j2k", "own/later-jp2.jp2"}) {
        SCOPED_TRACE(name);
        QImage picture;
        const Bytes bytes = ownfixtures::readFixture(name);
        // Empty input is refused as well, as length 0 above requires, so an unreadable fixture
        // would otherwise pass unnoticed.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(decode(imaging::readTarga, bytes, picture), DecodeStatus::NotThisFormat);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

// Run-length packets start and end anywhere in a row and run on into the
// next; each lands where it belongs in either direction of the rows.
TEST(OwnReaders, TargaPacketsAcrossRowsLandInPlace)
{
    // Pixels are stored as blue, green, red, so the bytes 1, 2, 3 in the data are the colour
    // qRgb(3, 2, 1).
    const QRgb a = qRgb(3, 2, 1), b = qRgb(6, 5, 4), c = qRgb(9, 8, 7), d = qRgb(12, 11, 10);
    struct Case {
        const char* what;
        // Bit 0x20 puts the top row first; 0x10, added in the second case, stores each row from
        // right to left.
        std::uint8_t descriptor;
        std::vector<QRgb> rows; // top row, then bottom row, left to right
    };
    // The data unpacks to a b c c c d, and with a width of 3 the rows are a b c and c c d. Stored
    // right to left, each row is mirrored on its own: c b a and d c c. The run of c thus crosses
    // from one row into the next in both cases.
    const Case cases[] = {
        {"left to right", 0x20, {a, b, c, c, c, d}},
        {"right to left", 0x30, {c, b, a, d, c, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes bytes(18, 0);
        // Type 10 is run-length encoded true colour. The top bit of a packet's first byte marks a
        // run and the low seven bits hold the count less one: 0x01 is two stored pixels, 0x82 a
        // run of three and 0x00 one stored pixel.
        bytes[2] = 10;
        putLe(bytes, 12, 3, 2);
        putLe(bytes, 14, 2, 2);
        bytes[16] = 24;
        bytes[17] = k.descriptor;
        // Two stored pixels, a run of three over the row's end, one stored pixel.
        bytes.insert(bytes.end(), {0x01, 1, 2, 3, 4, 5, 6, 0x82, 7, 8, 9, 0x00, 10, 11, 12});
        QImage picture;
        ASSERT_EQ(decode(imaging::readTarga, bytes, picture), DecodeStatus::Ok);
        ASSERT_EQ(picture.size(), QSize(3, 2));
        // Walks both rows as one list: i = 4 is column 1 of row 1.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(picture.pixel(i % 3, i / 3), k.rows[static_cast<std::size_t>(i)]) << "pixel " << i;
    }
}
