// Sun raster files: 1, 8, 24 and 32 bits; old, standard, byte-run-length and
// RGB-ordered types; an RGB colour map for 1 and 8 bits (grey or black on
// white without one). The fourth byte of a 32-bit pixel is padding.
#include "imaging/ByteCursor.h"
#include "imaging/CheckedSize.h"
#include "imaging/PixelRows.h"
#include "imaging/Readers.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <vector>

namespace imaging {
namespace {

constexpr std::uint32_t kMagic = 0x59A66A95;
constexpr std::size_t kHeaderSize = 32;

enum Type : std::uint32_t { Old = 0, Standard = 1, ByteEncoded = 2, RgbOrder = 3 };
enum MapType : std::uint32_t { NoMap = 0, RgbMap = 1, RawMap = 2 };

struct SunHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
    std::uint32_t length = 0;
    std::uint32_t type = 0;
    std::uint32_t mapType = 0;
    std::uint32_t mapLength = 0;
};

using Palette = std::array<QRgb, 256>;

Palette defaultPalette(std::uint32_t depth)
{
    Palette palette;
    if (depth == 1) {
        palette.fill(qRgb(0, 0, 0));
        palette[0] = qRgb(255, 255, 255); // 1 is black
    } else {
        for (int i = 0; i < 256; ++i)
            palette[static_cast<std::size_t>(i)] = qRgb(i, i, i);
    }
    return palette;
}

// The map holds all reds, then all greens, then all blues.
Palette readPalette(FileBytes map, const SunHeader& h)
{
    Palette palette = defaultPalette(h.depth);
    if (h.mapType != RgbMap || h.depth > 8)
        return palette;
    const std::size_t entries = std::min<std::size_t>(map.size() / 3, 256);
    if (entries == 0)
        return palette;
    palette.fill(qRgb(0, 0, 0));
    for (std::size_t i = 0; i < entries; ++i)
        palette[i] = qRgb(map[i], map[entries + i], map[2 * entries + i]);
    return palette;
}

// Undoes the byte run-length coding: 0x80 n v is n + 1 copies of v, 0x80 0 is
// one 0x80. Stops at limit bytes.
std::vector<std::uint8_t> expandRuns(FileBytes data, std::size_t limit)
{
    std::vector<std::uint8_t> out;
    out.reserve(std::min(limit, data.size() * 2));
    std::size_t pos = 0;
    while (pos < data.size() && out.size() < limit) {
        const std::uint8_t byte = data[pos++];
        if (byte != 0x80) {
            out.push_back(byte);
            continue;
        }
        if (pos >= data.size())
            break;
        const std::size_t count = data[pos++];
        if (count == 0) {
            out.push_back(0x80);
            continue;
        }
        if (pos >= data.size())
            break;
        out.insert(out.end(), std::min(count + 1, limit - out.size()), data[pos++]);
    }
    return out;
}

void decodeRow(const std::uint8_t* in, QRgb* out, const SunHeader& h, const Palette& palette)
{
    const bool rgb = h.type == RgbOrder;
    switch (h.depth) {
    case 1:
        for (std::size_t x = 0; x < h.width; ++x)
            out[x] = palette[(in[x / 8] >> (7 - x % 8)) & 1];
        break;
    case 8:
        for (std::size_t x = 0; x < h.width; ++x)
            out[x] = palette[in[x]];
        break;
    case 24:
        if (rgb)
            rgbRow(in, out, h.width);
        else
            bgrRow(in, out, h.width);
        break;
    default: // a padding byte, then the three colours
        for (std::size_t x = 0; x < h.width; ++x, in += 4)
            out[x] = rgb ? qRgb(in[1], in[2], in[3]) : qRgb(in[3], in[2], in[1]);
        break;
    }
}

} // namespace

DecodeStatus readSunRaster(FileBytes file, QImage& picture)
{
    picture = QImage();
    ByteCursor c(file);
    if (c.u32be() != kMagic)
        return DecodeStatus::NotThisFormat;
    SunHeader h;
    h.width = c.u32be();
    h.height = c.u32be();
    h.depth = c.u32be();
    h.length = c.u32be();
    h.type = c.u32be();
    h.mapType = c.u32be();
    h.mapLength = c.u32be();
    if (c.failed())
        return DecodeStatus::Truncated;
    if (h.type > RgbOrder || h.mapType > RawMap)
        return DecodeStatus::Unsupported;
    if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32)
        return DecodeStatus::Unsupported;
    if (h.width == 0 || h.height == 0)
        return DecodeStatus::Corrupt;
    if (!pictureSizeAllowed(h.width, h.height))
        return DecodeStatus::TooLarge;

    const FileBytes afterHeader = file.subspan(kHeaderSize);
    const FileBytes map = afterHeader.first(std::min<std::size_t>(h.mapLength, afterHeader.size()));
    FileBytes data = afterHeader.subspan(map.size());
    // The declared length (zero in old files) never reaches past the file.
    if (h.length != 0 && h.type != Old)
        data = data.first(std::min<std::size_t>(h.length, data.size()));

    // Rows are padded to 16 bits.
    const std::size_t rowBytes = (std::size_t{h.width} * h.depth + 15) / 16 * 2;
    const auto imageBytes = checkedMul(rowBytes, h.height);
    if (!imageBytes)
        return DecodeStatus::TooLarge;
    std::vector<std::uint8_t> expanded;
    if (h.type == ByteEncoded) {
        expanded = expandRuns(data, *imageBytes);
        data = expanded;
    }
    const std::size_t rows = std::min<std::size_t>(h.height, data.size() / rowBytes);
    if (rows == 0)
        return DecodeStatus::Truncated;
    if (!allocatePicture(h.width, h.height, false, picture))
        return DecodeStatus::TooLarge;
    if (rows < h.height)
        picture.fill(qRgb(0, 0, 0)); // a short file shows what it holds

    const Palette palette = readPalette(map, h);
    for (std::size_t y = 0; y < rows; ++y)
        decodeRow(data.data() + y * rowBytes, reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y))), h, palette);
    return DecodeStatus::Ok;
}

} // namespace imaging
