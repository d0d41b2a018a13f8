// ZSoft PCX: 1 to 4 planes of 1 bit (two to sixteen colours from the header
// palette), 8 bits with the 256-colour palette at the end of the file (grey
// without it), and 8 bits in three or four planes (RGB, RGBA). Run-length
// encoded or raw.
#include "imaging/ByteCursor.h"
#include "imaging/CheckedSize.h"
#include "imaging/Readers.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <vector>

namespace imaging {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kEndPaletteSize = 769; // marker byte 12, then 256 RGB triples

struct PcxHeader {
    std::uint8_t version = 0;
    std::uint8_t encoding = 0;
    std::uint8_t bitsPerPixel = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint8_t planes = 0;
    std::uint16_t bytesPerLine = 0;
};

PcxHeader parseHeader(FileBytes file)
{
    ByteCursor c(file, 1);
    PcxHeader h;
    h.version = c.u8();
    h.encoding = c.u8();
    h.bitsPerPixel = c.u8();
    const int xMin = c.u16le();
    const int yMin = c.u16le();
    const int xMax = c.u16le();
    const int yMax = c.u16le();
    h.width = std::int64_t{xMax} - xMin + 1;
    h.height = std::int64_t{yMax} - yMin + 1;
    ByteCursor planes(file, 65);
    h.planes = planes.u8();
    h.bytesPerLine = planes.u16le();
    return h;
}

bool knownLayout(const PcxHeader& h)
{
    if (h.bitsPerPixel == 1)
        return h.planes >= 1 && h.planes <= 4;
    if (h.bitsPerPixel == 8)
        return h.planes == 1 || h.planes == 3 || h.planes == 4;
    return false;
}

using Palette = std::array<QRgb, 256>;

// The standard sixteen EGA colours, for version 3 files, which carry no palette.
constexpr std::array<QRgb, 16> kEgaColours = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// The sixteen header colours, for two to four planes. One plane of one bit
// is a monochrome picture, black on white, whatever the header holds: its
// writers left the colours unset or, in version 3, had none to set.
Palette headerPalette(FileBytes file, const PcxHeader& h)
{
    Palette palette;
    palette.fill(qRgb(0, 0, 0));
    if (h.planes == 1) {
        palette[1] = qRgb(255, 255, 255);
        return palette;
    }
    for (std::size_t i = 0; i < 16; ++i)
        palette[i] = h.version == 3 ? kEgaColours[i] : qRgb(file[16 + 3 * i], file[17 + 3 * i], file[18 + 3 * i]);
    return palette;
}

Palette endPalette(FileBytes file)
{
    Palette palette;
    if (file.size() >= kHeaderSize + kEndPaletteSize && file[file.size() - kEndPaletteSize] == 12) {
        const std::size_t start = file.size() - kEndPaletteSize;
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = qRgb(file[start + 1 + 3 * i], file[start + 2 + 3 * i], file[start + 3 + 3 * i]);
    } else {
        for (std::size_t i = 0; i < 256; ++i)
            palette[i] = qRgb(static_cast<int>(i), static_cast<int>(i), static_cast<int>(i));
    }
    return palette;
}

// Unpacks scan lines; a run may carry over from one line to the next.
class LineReader {
public:
    LineReader(FileBytes data, bool encoded) : m_data(data), m_encoded(encoded) {}

    // Fills the whole line; false when the data ran out first.
    bool next(std::vector<std::uint8_t>& line)
    {
        std::uint8_t* out = line.data();
        const std::size_t size = line.size();
        std::size_t filled = std::min(m_runLeft, size); // a run carried over from the last line
        std::fill_n(out, filled, m_runValue);
        m_runLeft -= filled;
        const std::uint8_t* in = m_data.data();
        const std::size_t end = m_data.size();
        std::size_t pos = m_pos;
        if (!m_encoded) {
            const std::size_t n = std::min(size - filled, end - pos);
            std::copy_n(in + pos, n, out + filled);
            filled += n;
            pos += n;
        }
        while (filled < size && pos < end) {
            const std::uint8_t byte = in[pos++];
            if ((byte & 0xC0) != 0xC0) {
                out[filled++] = byte;
                continue;
            }
            if (pos == end)
                break;
            const std::size_t count = byte & 0x3Fu;
            const std::uint8_t value = in[pos++];
            const std::size_t n = std::min(count, size - filled);
            for (std::size_t i = 0; i < n; ++i)
                out[filled + i] = value;
            filled += n;
            m_runLeft = count - n;
            m_runValue = value;
        }
        m_pos = pos;
        return filled == size;
    }

private:
    FileBytes m_data;
    bool m_encoded;
    std::size_t m_pos = 0;
    std::size_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
};

void decodeBitPlanes(const std::vector<std::uint8_t>& line, QRgb* out, const PcxHeader& h, const Palette& palette)
{
    for (std::size_t x = 0; x < static_cast<std::size_t>(h.width); ++x) {
        unsigned index = 0;
        const unsigned bit = 7 - static_cast<unsigned>(x % 8);
        for (std::size_t plane = 0; plane < h.planes; ++plane)
            index |= ((line[plane * h.bytesPerLine + x / 8] >> bit) & 1u) << plane;
        out[x] = palette[index];
    }
}

void decodeLine(const std::vector<std::uint8_t>& line, QRgb* out, const PcxHeader& h, const Palette& palette)
{
    const auto width = static_cast<std::size_t>(h.width);
    const std::size_t stride = h.bytesPerLine;
    if (h.bitsPerPixel == 1) {
        decodeBitPlanes(line, out, h, palette);
    } else if (h.planes == 1) {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = palette[line[x]];
    } else if (h.planes == 3) {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = qRgb(line[x], line[stride + x], line[2 * stride + x]);
    } else {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = qRgba(line[x], line[stride + x], line[2 * stride + x], line[3 * stride + x]);
    }
}

} // namespace

bool mayBePcx(FileBytes head, std::uint64_t)
{
    if (head.size() < kHeaderSize || head[0] != 0x0A || (head[1] != 0 && (head[1] < 2 || head[1] > 5)))
        return false;
    const PcxHeader h = parseHeader(head);
    return h.encoding <= 1 && knownLayout(h);
}

DecodeStatus readPcx(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBePcx(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    const PcxHeader h = parseHeader(file);
    if (h.width <= 0 || h.height <= 0)
        return DecodeStatus::Corrupt;
    if (std::int64_t{h.bytesPerLine} * 8 < h.width * h.bitsPerPixel)
        return DecodeStatus::Corrupt;
    // A run of two bytes makes at most 63 bytes of a line.
    const std::size_t lineBytes = std::size_t{h.bytesPerLine} * h.planes;
    const FileBytes data = file.subspan(kHeaderSize);
    const std::uint64_t mostLineBytes = h.encoding == 1 ? mostMade(data.size(), 2, 63) : data.size();
    if (!dataCanFill(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height),
                     pixelsOfRows(mostLineBytes, lineBytes, static_cast<std::uint64_t>(h.width))))
        return DecodeStatus::Truncated;
    std::vector<std::uint8_t> line(lineBytes);
    LineReader reader(data, h.encoding == 1);
    if (!reader.next(line))
        return DecodeStatus::Truncated; // not one line: nothing to show
    const bool hasAlpha = h.planes == 4 && h.bitsPerPixel == 8;
    if (!allocatePicture(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), hasAlpha, picture))
        return DecodeStatus::TooLarge;

    const Palette palette = h.bitsPerPixel == 1 ? headerPalette(file, h) : endPalette(file);
    const auto height = static_cast<int>(h.height);
    for (int y = 0; y < height; ++y) {
        if (decodeStopRequested()) {
            picture = QImage();
            return DecodeStatus::Stopped;
        }
        if (y > 0 && !reader.next(line)) {
            // Show the lines that arrived; the rest stays blank.
            const QRgb blank = hasAlpha ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0);
            for (int rest = y; rest < height; ++rest)
                std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(rest)), h.width, blank);
            break;
        }
        decodeLine(line, reinterpret_cast<QRgb*>(picture.scanLine(y)), h, palette);
    }
    return DecodeStatus::Ok;
}

} // namespace imaging
