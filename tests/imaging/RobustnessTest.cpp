// Hostile input: truncated fixtures, crash inputs found by fuzzing, and
// declared sizes beyond the pixel limit. Run under ASan and UBSan in CI, so
// a read past a buffer fails the test even where it would not crash.
#include "AllocationMeter.h"
#include "TestPictures.h"

#include "imaging/CheckedSize.h"
#include "imaging/DecodeBudget.h"
#include "imaging/ReaderTable.h"
#include "imaging/Readers.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Each reader on an exactly sized copy, so any read past the end touches
// memory the sanitizer watches.
void tryEveryReader(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> copy(data, data + size);
    for (const imaging::ImageReader& reader : imaging::readerTable()) {
        QImage picture;
        const imaging::DecodeStatus status = reader.read(copy, picture);
        ASSERT_EQ(status == imaging::DecodeStatus::Ok, !picture.isNull()) << reader.name << " at " << size;
    }
}

// Every prefix of every fixture; past 4 KiB every 61st, which still cuts
// through every header and many points inside the data.
TEST(Robustness, TruncatedFixturesNeverCrash)
{
    for (const QString& fixture : testpictures::fixtureFiles()) {
        const std::vector<std::uint8_t> bytes = testpictures::readBytes(fixture);
        for (std::size_t size = 0; size < bytes.size(); size += size < 4096 ? 1 : 61) {
            tryEveryReader(bytes.data(), size);
            if (HasFatalFailure())
                FAIL() << fixture.toStdString();
        }
    }
}

TEST(Robustness, FuzzCorpusReplays)
{
    const QDir regressions(QStringLiteral(LUMORA_TEST_DATA "/../../../fuzz/regressions"));
    for (const QString& file : testpictures::filesUnder(regressions.path())) {
        const std::vector<std::uint8_t> bytes = testpictures::readBytes(file);
        tryEveryReader(bytes.data(), bytes.size());
        if (HasFatalFailure())
            FAIL() << file.toStdString();
    }
}

TEST(Robustness, PixelLimitLetsPanoramasThroughAndStopsAbsurdSizes)
{
    struct Case {
        std::uint64_t width, height;
        bool allowed;
    };
    for (const Case c : {Case{30000, 20000, true}, Case{1, imaging::kMaxSide, true}, Case{0, 10, false},
                         Case{10, 0, false}, Case{imaging::kMaxSide + 1, 1, false}, Case{65535, 65535, false},
                         Case{std::uint64_t{1} << 32, std::uint64_t{1} << 32, false}})
        EXPECT_EQ(imaging::pictureSizeAllowed(c.width, c.height), c.allowed) << c.width << "x" << c.height;
}

void putBigEndian16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
}

void putBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    putBigEndian16(bytes, at, static_cast<std::uint16_t>(value >> 16));
    putBigEndian16(bytes, at + 2, static_cast<std::uint16_t>(value));
}

void putLittleEndian16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<std::uint8_t> fixture(const char* name)
{
    return testpictures::readBytes(testpictures::dataPath(QString::fromLatin1(name)));
}

std::size_t find(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> pattern)
{
    const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

std::vector<std::uint8_t> pngDeclaring(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> bytes = fixture("library/png_rgb8.png");
    putBigEndian32(bytes, 16, width);  // IHDR
    putBigEndian32(bytes, 20, height);
    putBigEndian32(bytes, 29, crc32(bytes.data() + 12, 17));
    return bytes;
}

// Real fixtures with their declared size raised past the limit.
std::vector<std::uint8_t> oversizedPng()
{
    return pngDeclaring(60000, 60000);
}

std::vector<std::uint8_t> oversizedJpeg()
{
    std::vector<std::uint8_t> bytes = fixture("library/jpeg_444.jpg");
    const std::size_t frame = find(bytes, {0xFF, 0xC0});
    putBigEndian16(bytes, frame + 5, 65000);  // SOF0 height, then width
    putBigEndian16(bytes, frame + 7, 65000);
    return bytes;
}

std::vector<std::uint8_t> oversizedGif()
{
    std::vector<std::uint8_t> bytes = fixture("library/gif_palette.gif");
    putLittleEndian16(bytes, 6, 65535);  // logical screen
    putLittleEndian16(bytes, 8, 65535);
    return bytes;
}

// A code stream with the image and tile sizes of its SIZ marker replaced.
std::vector<std::uint8_t> codeStreamDeclaring(const char* name, std::uint32_t width, std::uint32_t height,
                                              std::uint32_t tileWidth, std::uint32_t tileHeight)
{
    std::vector<std::uint8_t> bytes = fixture(name);
    putBigEndian32(bytes, 8, width);
    putBigEndian32(bytes, 12, height);
    putBigEndian32(bytes, 24, tileWidth);
    putBigEndian32(bytes, 28, tileHeight);
    return bytes;
}

std::vector<std::uint8_t> oversizedCodeStream()
{
    return codeStreamDeclaring("library/j2k_rgb.j2k", 60000, 60000, 60000, 60000);
}

TEST(Robustness, OversizedPicturesAreRefusedQuickly)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        imaging::ReadFunction read;
    };
    const Case cases[] = {
        {"PNG", oversizedPng(), imaging::readPng},
        {"JPEG", oversizedJpeg(), imaging::readJpeg},
        {"GIF", oversizedGif(), imaging::readGif},
        {"TIFF", fixture("library/oversized.tif"), imaging::readTiff},
        {"JPEG 2000", oversizedCodeStream(), imaging::readJpeg2000CodeStream},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        QImage picture;
        allocationmeter::start();
        EXPECT_EQ(c.read(c.bytes, picture), imaging::DecodeStatus::TooLarge) << c.what;
        // Refused from the header: no picture, nor any library buffer of its size.
        EXPECT_LT(allocationmeter::stop(), std::uint64_t{16} << 20) << c.what;
        EXPECT_TRUE(picture.isNull());
    }
}

// OpenJPEG decodes into 32-bit planes of its own beside the picture: a
// stream is refused from its header when those it needs at once (the whole
// image's, or one tile's when it is tiled) and the picture cannot fit the
// decoded-size limit, or the budget of a background decode.
TEST(Robustness, CodeStreamWhoseWorkingSetCannotFitIsRefusedBeforeAllocating)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint64_t budget;
    };
    const Case cases[] = {
        {"2^30 pixels in one tile", codeStreamDeclaring("library/j2k_rgb.j2k", 32768, 32768, 32768, 32768), UINT64_MAX},
        {"grey planes and picture just over the limit together",
         codeStreamDeclaring("library/j2k_grey.j2k", 24000, 24000, 24000, 24000), UINT64_MAX},
        {"one tile, picture within the budget",
         codeStreamDeclaring("library/j2k_rgb.j2k", 3000, 3000, 3000, 3000), std::uint64_t{64} << 20},
        {"two tiles, picture within the budget",
         codeStreamDeclaring("library/j2k_tiled.j2k", 3000, 3000, 1500, 3000), std::uint64_t{64} << 20},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        const imaging::DecodeBudgetScope budget(c.budget);
        QImage picture;
        allocationmeter::start();
        EXPECT_EQ(imaging::readJpeg2000CodeStream(c.bytes, picture), imaging::DecodeStatus::TooLarge) << c.what;
        EXPECT_LT(allocationmeter::stop(), std::uint64_t{16} << 20) << c.what;
        EXPECT_TRUE(picture.isNull()) << c.what;
    }
}

// A size within the limit that the file's bytes cannot possibly hold.
TEST(Robustness, PngTooSmallForItsDeclaredSizeIsRefusedBeforeAllocating)
{
    QImage picture;
    EXPECT_EQ(imaging::readPng(pngDeclaring(30000, 20000), picture), imaging::DecodeStatus::Truncated);
    EXPECT_TRUE(picture.isNull());
}

// Each scan of a progressive file costs a pass over the picture.
TEST(Robustness, ProgressiveJpegWithTooManyScansIsRefused)
{
    QImage picture;
    EXPECT_EQ(imaging::readJpeg(fixture("library/jpeg_too_many_scans.jpg"), picture), imaging::DecodeStatus::Corrupt);
    EXPECT_TRUE(picture.isNull());
}

// Found by fuzzing: 367 bytes declaring 15943 tiles of 37 x 23 pixels.
TEST(Robustness, CodeStreamTooShortForItsTilesIsRefused)
{
    const std::vector<std::uint8_t> bytes = testpictures::readBytes(QStringLiteral(
        LUMORA_TEST_DATA "/../../../fuzz/regressions/j2k/timeout-07a57006084ab954c389f97eae2779e781d1c5b5"));
    ASSERT_FALSE(bytes.empty());
    QImage picture;
    EXPECT_EQ(imaging::readJpeg2000CodeStream(bytes, picture), imaging::DecodeStatus::Truncated);
}

} // namespace
