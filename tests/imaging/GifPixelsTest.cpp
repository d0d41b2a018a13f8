// GIF pixels decoded from the LZW data, against pictures giflib's own
// encoder wrote: every code width, a full table and the clears that follow,
// strings longer than a row, and interlacing.
#include "imaging/Readers.h"

#include <QImage>

#include <cstdint>
#include <random>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// Collects the encoder's output; giflib carries a pointer to it in UserData.
struct Encoded {
    std::vector<std::uint8_t> bytes;
};

// Giflib's write callback, called with each piece of output. Returning the full length reports
// that all of it was written.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Encoded*>(gif->UserData);
    out->bytes.insert(out->bytes.end(), data, data + length);
    return length;
}

// Red equals the index, so no two entries share a colour and a wrong index always shows. Blue
// wraps at 256: index 100 gives 100, 155, 188.
GifColorType paletteColour(int index)
{
    return GifColorType{static_cast<GifByteType>(index), static_cast<GifByteType>(255 - index),
                        static_cast<GifByteType>(index * 7)};
}

// indices: width x height, row by row in picture order.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& indices, int width, int height, int colours,
                                 bool interlaced)
{
    // Must outlive gif, which writes into it until EGifCloseFile returns.
    Encoded out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    std::vector<GifColorType> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(paletteColour(i));
    // The number of colours must be a power of two, or giflib returns no map.
    ColorMapObject* map = GifMakeMapObject(colours, palette.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr), GIF_OK);
    // First row and row step of the four interlace passes. Giflib only marks the image as
    // interlaced and stores rows in the order given, so they are fed in pass order here. At height
    // 57 the passes hold 8, 7, 14 and 28 rows.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? kStart[pass] : 0; y < height; y += interlaced ? kStep[pass] : 1) {
            // A copy, because EGifPutLine takes a writable row and may change it.
            std::vector<GifPixelType> row(indices.begin() + y * width, indices.begin() + (y + 1) * width);
            EXPECT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
        }
    }
    // Writes what is still buffered and the trailer, then frees gif; the bytes are complete only
    // after this.
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    // Giflib keeps its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out.bytes;
}

TEST(GifPixels, EveryPixelAsGiflibEncodedIt)
{
    struct Case {
        const char* what;
        int width, height, colours;
        bool interlaced;
        bool noise; // else long runs of one colour
    };
    const Case cases[] = {
        {"two colours, smallest codes", 37, 11, 2, false, true},
        {"sixteen colours", 64, 40, 16, false, true},
        {"256 colours: the table fills and clears", 300, 200, 256, false, true},
        {"runs longer than a row", 7, 300, 4, false, false},
        {"interlaced", 301, 57, 256, true, true},
    };
    // A fixed seed gives the same noise, and so the same files, on every run.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width * c.height));
        // Runs are 500 pixels long: at width 7 each spans more than 71 rows, so decoded strings
        // must carry on across row ends.
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint8_t>(c.noise ? random() % c.colours : (i / 500) % c.colours);
        const std::vector<std::uint8_t> file = encode(indices, c.width, c.height, c.colours, c.interlaced);
        QImage picture;
        ASSERT_EQ(imaging::readGif(file, picture), imaging::DecodeStatus::Ok);
        ASSERT_EQ(picture.size(), QSize(c.width, c.height));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const GifColorType colour = paletteColour(indices[static_cast<std::size_t>(y * c.width + x)]);
                ASSERT_EQ(picture.pixel(x, y), qRgb(colour.Red, colour.Green, colour.Blue)) << x << ", " << y;
            }
        }
        // The data cut short anywhere in the pixels is a truncated file.
        const std::vector<std::uint8_t> cut(file.begin(), file.end() - static_cast<std::ptrdiff_t>(file.size() / 3));
        // Losing the last third takes away the trailer, the end code and part of the pixel codes.
        // Only the status is checked, not what picture then holds.
        EXPECT_EQ(imaging::readGif(cut, picture), imaging::DecodeStatus::Truncated);
    }
}

} // namespace
