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

// Undoes the byte run-length coding one row at a time: 0x80 n v is n + 1
// copies of v, 0x80 0 is one 0x80. A run may carry over into the next row.
class RunExpander {
public:
    explicit RunExpander(FileBytes data) : m_data(data) {}

    // Fills the whole row; false when the data ran out first.
    bool next(std::vector<std::uint8_t>& row)
    {
        std::size_t filled = 0;
        while (filled < row.size()) {
            if (m_runLeft == 0 && !startRun())
                return false;
            const std::size_t n = std::min(m_runLeft, row.size() - filled);
            std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(filled), n, m_runValue);
            filled += n;
            m_runLeft -= n;
        }
        return true;
    }

private:
    bool startRun()
    {
        if (m_pos >= m_data.size())
            return false;
        m_runValue = m_data[m_pos++];
        m_runLeft = 1;
        if (m_runValue != 0x80)
            return true;
        if (m_pos >= m_data.size())
            return false;
        const std::size_t count = m_data[m_pos++];
        if (count == 0)
            return true;
        if (m_pos >= m_data.size())
            return false;
        m_runValue = m_data[m_pos++];
        m_runLeft = count + 1;
        return true;
    }

    FileBytes m_data;
    std::size_t m_pos = 0;
    std::size_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
};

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

QRgb* row(QImage& picture, std::size_t y)
{
    return reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
}

DecodeStatus decodeRaw(FileBytes data, const SunHeader& h, std::size_t rowBytes, const Palette& palette, QImage& picture)
{
    const std::size_t rows = std::min<std::size_t>(h.height, data.size() / rowBytes);
    if (rows == 0)
        return DecodeStatus::Truncated;
    if (!allocatePicture(h.width, h.height, false, picture))
        return DecodeStatus::TooLarge;
    if (rows < h.height)
        picture.fill(qRgb(0, 0, 0)); // a short file shows what it holds
    for (std::size_t y = 0; y < rows; ++y) {
        if (decodeStopRequested()) {
            picture = QImage();
            return DecodeStatus::Stopped;
        }
        decodeRow(data.data() + y * rowBytes, row(picture, y), h, palette);
    }
    return DecodeStatus::Ok;
}

// Expands one row at a time straight into the picture.
DecodeStatus decodeEncoded(FileBytes data, const SunHeader& h, std::size_t rowBytes, const Palette& palette,
                           QImage& picture)
{
    std::vector<std::uint8_t> line(rowBytes);
    RunExpander runs(data);
    if (!runs.next(line))
        return DecodeStatus::Truncated; // not one row: nothing to show
    if (!allocatePicture(h.width, h.height, false, picture))
        return DecodeStatus::TooLarge;
    for (std::size_t y = 0; y < h.height; ++y) {
        if (decodeStopRequested()) {
            picture = QImage();
            return DecodeStatus::Stopped;
        }
        if (y > 0 && !runs.next(line)) {
            for (std::size_t rest = y; rest < h.height; ++rest)
                std::fill_n(row(picture, rest), h.width, qRgb(0, 0, 0));
            break;
        }
        decodeRow(line.data(), row(picture, y), h, palette);
    }
    return DecodeStatus::Ok;
}

} // namespace

bool mayBeSunRaster(FileBytes head, std::uint64_t)
{
    ByteCursor c(head);
    return c.u32be() == kMagic && !c.failed();
}

DecodeStatus readSunRaster(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBeSunRaster(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    ByteCursor c(file, 4);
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
    // Encoded data ends at its declared length. Raw rows are read by the
    // padded row size alone: ImageMagick declares odd-width 24-bit rows
    // without their padding byte, and every row is there all the same.
    const bool encoded = h.type == ByteEncoded;
    if (encoded && h.length != 0)
        data = data.first(std::min<std::size_t>(h.length, data.size()));

    // Rows are padded to 16 bits. A run of three bytes makes at most 256.
    const std::size_t rowBytes = (std::size_t{h.width} * h.depth + 15) / 16 * 2;
    const std::uint64_t mostBytes = encoded ? mostMade(data.size(), 3, 256) : data.size();
    if (!dataCanFill(h.width, h.height, pixelsOfRows(mostBytes, rowBytes, h.width)))
        return DecodeStatus::Truncated;
    return encoded ? decodeEncoded(data, h, rowBytes, readPalette(map, h), picture)
                   : decodeRaw(data, h, rowBytes, readPalette(map, h), picture);
}

} // namespace imaging
