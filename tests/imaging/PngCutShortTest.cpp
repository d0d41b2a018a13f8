// PNG files that end early, or whose chunks break after the image data:
// what their rows hold is shown, as the other readers show a cut-off file.
// Damage within the image data itself refuses the file.
#include "TestPictures.h"

#include "imaging/Readers.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
    std::string type;
    std::size_t start = 0;   // of its length field
    std::size_t length = 0;  // of its data, as declared
};

std::uint32_t bigEndian32(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8
        | bytes[at + 3];
}

// The chunks whose header is there, the last perhaps cut short.
std::vector<Chunk> chunksOf(const Bytes& png)
{
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = bigEndian32(png, at);
        chunks.push_back({std::string(png.begin() + static_cast<long>(at + 4), png.begin() + static_cast<long>(at + 8)),
                          at, length});
        at += 12 + length;
    }
    return chunks;
}

// The rows whose data a (perhaps cut) non-interlaced PNG holds in full,
// counted by inflating what is left of its image data.
int completeRows(const Bytes& png)
{
    Bytes packed;
    std::uint32_t width = 0;
    int bitsPerPixel = 0;
    for (const Chunk& chunk : chunksOf(png)) {
        const std::size_t data = chunk.start + 8;
        if (chunk.type == "IHDR") {
            width = bigEndian32(png, data);
            const int channels[] = {1, 0, 3, 1, 2, 0, 4};
            bitsPerPixel = png[data + 8] * channels[png[data + 9]];
        } else if (chunk.type == "IDAT") {
            const std::size_t end = std::min(png.size(), data + chunk.length);
            packed.insert(packed.end(), png.begin() + static_cast<long>(data), png.begin() + static_cast<long>(end));
        }
    }
    Bytes rows(std::size_t{64} << 20);
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = rows.data();
    stream.avail_out = static_cast<uInt>(rows.size());
    inflate(&stream, Z_SYNC_FLUSH);
    inflateEnd(&stream);
    const std::size_t storedRow = (std::size_t{width} * static_cast<std::size_t>(bitsPerPixel) + 7) / 8 + 1;
    return static_cast<int>(stream.total_out / storedRow);
}

// Pixels that no filter predicts well, so each row takes its own share of
// the compressed data.
QImage noisyPicture(int width, int height, QImage::Format format)
{
    QImage picture(width, height, format);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>(state >> 26);
            picture.setPixel(x, y, qRgba((x + noise) % 256, (y * 3 + noise) % 256, (x ^ y) % 256, (x * 7 + noise) % 256));
        }
    }
    return picture;
}

Bytes encodedPng(const QImage& picture)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return {encoded.begin(), encoded.end()};
}

imaging::DecodeStatus decode(const Bytes& file, QImage& picture)
{
    return imaging::readPng(imaging::FileBytes(file.data(), file.size()), picture);
}

bool sameRow(const QImage& a, const QImage& b, int y)
{
    return std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.bytesPerLine())) == 0;
}

bool rowIs(const QImage& picture, int y, QRgb colour)
{
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    return std::all_of(row, row + picture.width(), [colour](QRgb pixel) { return pixel == colour; });
}

TEST(PngCutShort, PlainPictureShowsEveryRowItHolds)
{
    struct Case {
        QImage::Format format;
        QRgb blank;
    };
    for (const Case c : {Case{QImage::Format_RGB32, qRgb(0, 0, 0)}, Case{QImage::Format_ARGB32, qRgba(0, 0, 0, 0)}}) {
        SCOPED_TRACE(c.format);
        const Bytes whole = encodedPng(noisyPicture(300, 400, c.format));
        QImage expected;
        ASSERT_EQ(decode(whole, expected), imaging::DecodeStatus::Ok);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 7 / 10));
        const int complete = completeRows(cut);
        ASSERT_GT(complete, 100);
        ASSERT_LT(complete, 400);

        QImage picture;
        ASSERT_EQ(decode(cut, picture), imaging::DecodeStatus::Ok);
        ASSERT_EQ(picture.size(), expected.size());
        for (int y = 0; y < complete; ++y)
            ASSERT_TRUE(sameRow(picture, expected, y)) << "row " << y << " of " << complete;
        for (int y = complete; y < picture.height(); ++y)
            ASSERT_TRUE(rowIs(picture, y, c.blank)) << "row " << y << " of " << complete;
    }
}

// Cut in its last pass, which brings the odd rows: every even row is whole.
TEST(PngCutShort, InterlacedPictureShowsWhatItsPassesBrought)
{
    const Bytes whole = testpictures::readBytes(testpictures::dataPath(QStringLiteral("library/png_interlaced.png")));
    QImage expected;
    ASSERT_EQ(decode(whole, expected), imaging::DecodeStatus::Ok);
    const std::vector<Chunk> chunks = chunksOf(whole);
    const auto lastData = std::find_if(chunks.rbegin(), chunks.rend(), [](const Chunk& c) { return c.type == "IDAT"; });
    ASSERT_NE(lastData, chunks.rend());
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(lastData->start + 8 + lastData->length - 40));

    QImage picture;
    ASSERT_EQ(decode(cut, picture), imaging::DecodeStatus::Ok);
    ASSERT_EQ(picture.size(), expected.size());
    for (int y = 0; y < picture.height(); y += 2)
        EXPECT_TRUE(sameRow(picture, expected, y)) << "row " << y;
    EXPECT_NE(picture, expected);
}

TEST(PngCutShort, NoWholeRowIsNoPicture)
{
    const Bytes whole = encodedPng(noisyPicture(300, 400, QImage::Format_RGB32));
    const std::vector<Chunk> chunks = chunksOf(whole);
    const auto firstData = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });
    ASSERT_NE(firstData, chunks.end());
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(firstData->start + 8 + 100));
    ASSERT_EQ(completeRows(cut), 0);
    QImage picture;
    EXPECT_EQ(decode(cut, picture), imaging::DecodeStatus::Truncated);
    EXPECT_TRUE(picture.isNull());
}

// Damage inside the image data is no cut: a bad checksum on a middle chunk
// of it refuses the picture, though the chunks before it hold whole rows.
TEST(PngCutShort, ABadChecksumInTheImageDataRefusesThePicture)
{
    Bytes damaged = encodedPng(noisyPicture(300, 400, QImage::Format_RGB32));
    std::vector<Chunk> imageData;
    for (const Chunk& chunk : chunksOf(damaged)) {
        if (chunk.type == "IDAT")
            imageData.push_back(chunk);
    }
    ASSERT_GE(imageData.size(), 3u);
    const Chunk& middle = imageData[imageData.size() / 2];
    const std::size_t checksum = middle.start + 8 + middle.length;
    ASSERT_GT(completeRows(Bytes(damaged.begin(), damaged.begin() + static_cast<long>(checksum))), 0);
    damaged[checksum] ^= 0xFF;

    QImage picture;
    EXPECT_EQ(decode(damaged, picture), imaging::DecodeStatus::Corrupt);
    EXPECT_TRUE(picture.isNull());
}

// Chunks after the image data carry nothing we show: one that libpng
// refuses there leaves the picture as it is.
TEST(PngCutShort, BrokenChunkAfterTheImageDataLeavesThePicture)
{
    const Bytes whole = testpictures::readBytes(testpictures::dataPath(QStringLiteral("library/png_rgb8.png")));
    QImage expected;
    ASSERT_EQ(decode(whole, expected), imaging::DecodeStatus::Ok);
    const std::vector<Chunk> chunks = chunksOf(whole);
    ASSERT_EQ(chunks.back().type, "IEND");
    Bytes broken(whole.begin(), whole.begin() + static_cast<long>(chunks.back().start));
    // A critical chunk no reader knows, with a wrong checksum.
    broken.insert(broken.end(), {0, 0, 0, 1, 'L', 'U', 'M', 'O', 7, 0, 0, 0, 0});
    broken.insert(broken.end(), whole.begin() + static_cast<long>(chunks.back().start), whole.end());

    QImage picture;
    ASSERT_EQ(decode(broken, picture), imaging::DecodeStatus::Ok);
    EXPECT_EQ(picture, expected);
}

} // namespace
