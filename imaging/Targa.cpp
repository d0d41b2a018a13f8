// Truevision Targa: colour-mapped (1, 9), true-colour (2, 10) and grey (3, 11)
// pictures, raw or run-length encoded; 8, 15, 16, 24 and 32 bits; either
// origin; alpha from the attribute bits.
//
// The format has no signature, so the whole header must be consistent before
// the file is taken: every later format in the detection order fails here.
#include "imaging/ByteCursor.h"
#include "imaging/CheckedSize.h"
#include "imaging/PixelRows.h"
#include "imaging/Readers.h"
#include "imaging/SampleScale.h"

#include <QColor>
#include <algorithm>
#include <vector>

namespace imaging {
namespace {

constexpr std::size_t kHeaderSize = 18;

struct TargaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelBits = 0;
    std::uint8_t descriptor = 0;

    bool runLength() const { return imageType >= 9; }
    bool colorMapped() const { return imageType == 1 || imageType == 9; }
    bool grey() const { return imageType == 3 || imageType == 11; }
    int alphaBits() const { return descriptor & 0x0F; }
    bool topDown() const { return (descriptor & 0x20) != 0; }
    bool rightToLeft() const { return (descriptor & 0x10) != 0; }
    std::size_t mapBytes() const { return std::size_t{mapLength} * ((mapEntryBits + 7u) / 8u); }
};

TargaHeader parseHeader(FileBytes file)
{
    ByteCursor c(file);
    TargaHeader h;
    h.idLength = c.u8();
    h.colorMapType = c.u8();
    h.imageType = c.u8();
    h.mapFirst = c.u16le();
    h.mapLength = c.u16le();
    h.mapEntryBits = c.u8();
    c.skip(4); // screen origin
    h.width = c.u16le();
    h.height = c.u16le();
    h.pixelBits = c.u8();
    h.descriptor = c.u8();
    return h;
}

bool validMapEntryBits(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool validPixelBits(const TargaHeader& h)
{
    if (h.colorMapped())
        return h.pixelBits == 8 || h.pixelBits == 16;
    if (h.grey())
        return h.pixelBits == 8 || h.pixelBits == 16; // 16 is grey with alpha
    return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
}

// How many attribute (alpha) bits each pixel depth can carry.
bool validAlphaBits(const TargaHeader& h)
{
    const int alpha = h.alphaBits();
    if (h.colorMapped())
        return alpha == 0 || alpha == 1 || alpha == 8;
    switch (h.pixelBits) {
    case 8: case 15: case 24:
        return alpha == 0;
    case 16:
        return h.grey() ? alpha == 0 || alpha == 8 : alpha == 0 || alpha == 1;
    case 32:
        return alpha == 0 || alpha == 8;
    default:
        return false;
    }
}

bool consistentColorMap(const TargaHeader& h)
{
    if (h.colorMapType == 0)
        return !h.colorMapped() && h.mapLength == 0 && h.mapFirst == 0;
    if (h.colorMapType != 1 || h.mapLength == 0 || !validMapEntryBits(h.mapEntryBits))
        return false;
    if (std::uint32_t{h.mapFirst} + h.mapLength > 65536)
        return false;
    // An 8-bit index cannot reach past 256 entries of the map.
    return !h.colorMapped() || h.pixelBits != 8 || h.mapFirst < 256;
}

// Every field must make sense, and the file must hold the identification,
// the colour map and at least some pixel data.
bool headerAccepted(const TargaHeader& h, std::uint64_t fileSize)
{
    const bool knownType = h.imageType == 1 || h.imageType == 2 || h.imageType == 3 || h.imageType == 9
        || h.imageType == 10 || h.imageType == 11;
    if (!knownType || h.width == 0 || h.height == 0 || (h.descriptor & 0xC0) != 0)
        return false;
    if (!consistentColorMap(h) || !validPixelBits(h) || !validAlphaBits(h))
        return false;
    return fileSize > kHeaderSize + h.idLength + h.mapBytes();
}

QRgb fromBgr16(unsigned v, bool alpha)
{
    static const std::vector<std::uint8_t> level = scaleTable(31);
    return qRgba(level[(v >> 10) & 31], level[(v >> 5) & 31], level[v & 31], !alpha || (v & 0x8000) ? 255 : 0);
}

// Turns one stored value (little-endian, up to four bytes) into a colour.
class PixelConverter {
public:
    PixelConverter(const TargaHeader& h, std::vector<QRgb> map)
        : m_type(h.colorMapped() ? Kind::Mapped : h.grey() ? Kind::Grey : Kind::True),
          m_bits(h.pixelBits), m_alpha(h.alphaBits() > 0 || h.pixelBits == 32), m_map(std::move(map)),
          m_mapFirst(h.mapFirst)
    {
    }

    QRgb operator()(const std::uint8_t* p) const
    {
        switch (m_type) {
        case Kind::Mapped: {
            const unsigned index = m_bits == 8 ? p[0] : static_cast<unsigned>(p[0] | p[1] << 8);
            const std::size_t slot = index - m_mapFirst;
            return index >= m_mapFirst && slot < m_map.size() ? m_map[slot] : qRgb(0, 0, 0);
        }
        case Kind::Grey:
            return qRgba(p[0], p[0], p[0], m_bits == 16 && m_alpha ? p[1] : 255);
        case Kind::True:
            break;
        }
        switch (m_bits) {
        case 15: case 16:
            return fromBgr16(static_cast<unsigned>(p[0] | p[1] << 8), m_bits == 16 && m_alpha);
        case 24:
            return qRgb(p[2], p[1], p[0]);
        default:
            return qRgba(p[2], p[1], p[0], m_alpha ? p[3] : 255);
        }
    }

    // count stored pixels in a row, left to right.
    void row(const std::uint8_t* in, QRgb* out, std::size_t count) const
    {
        if (m_type == Kind::True && m_bits == 24) {
            bgrRow(in, out, count);
        } else if (m_type == Kind::True && m_bits == 32) {
            bgraRow(in, out, count, m_alpha);
        } else {
            const std::size_t pixelBytes = (m_bits + 7u) / 8u;
            for (std::size_t x = 0; x < count; ++x, in += pixelBytes)
                out[x] = (*this)(in);
        }
    }

private:
    enum class Kind { Mapped, Grey, True };
    Kind m_type;
    int m_bits;
    bool m_alpha;
    std::vector<QRgb> m_map;
    std::size_t m_mapFirst;
};

std::vector<QRgb> readColorMap(FileBytes file, const TargaHeader& h)
{
    std::vector<QRgb> map;
    if (h.colorMapType != 1)
        return map;
    TargaHeader entry = h;
    entry.imageType = 2;
    entry.pixelBits = h.mapEntryBits;
    entry.descriptor = 0;
    const PixelConverter convert(entry, {});
    const std::size_t entryBytes = (h.mapEntryBits + 7u) / 8u;
    const std::uint8_t* p = file.data() + kHeaderSize + h.idLength;
    map.reserve(h.mapLength);
    for (std::size_t i = 0; i < h.mapLength; ++i, p += entryBytes)
        map.push_back(convert(p));
    return map;
}

// Many writers leave the attribute bit count at zero for 32-bit pixels that do
// carry alpha, so the fourth byte is taken as alpha whatever the count says.
bool pictureHasAlpha(const TargaHeader& h)
{
    if (h.colorMapped())
        return h.mapEntryBits == 32;
    return h.pixelBits == 32 || (h.alphaBits() > 0 && h.pixelBits == 16);
}

// Except that a picture whose undeclared alpha is zero everywhere was meant to
// be seen, not to be invisible: it is shown opaque.
void dropEmptyUndeclaredAlpha(const TargaHeader& h, QImage& picture)
{
    if (h.alphaBits() > 0 || !picture.hasAlphaChannel())
        return;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(line, line + picture.width(), [](QRgb c) { return qAlpha(c) != 0; }))
            return;
    }
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::for_each(line, line + picture.width(), [](QRgb& c) { c |= 0xFF000000u; });
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
}

// Places pixels in display order as they come in file order, a row span at a
// time.
class PixelSink {
public:
    PixelSink(const TargaHeader& h, QImage& picture)
        : m_picture(picture), m_width(h.width), m_height(h.height), m_topDown(h.topDown()),
          m_rightToLeft(h.rightToLeft())
    {
    }

    // Full also once the decode is asked to stop, so no more rows come.
    bool full() const { return m_row >= m_height || m_stopped; }
    bool stopped() const { return m_stopped; }
    std::size_t rowsDone() const { return m_row; }

    // count copies of one colour.
    void fill(QRgb colour, std::size_t count)
    {
        while (count > 0 && !full()) {
            const std::size_t n = std::min(count, m_width - m_x);
            const std::size_t first = m_rightToLeft ? m_width - m_x - n : m_x;
            std::fill_n(currentLine() + first, n, colour);
            advance(n);
            count -= n;
        }
    }

    // count stored pixels, pixelBytes each.
    void copy(const std::uint8_t* in, std::size_t count, std::size_t pixelBytes, const PixelConverter& convert)
    {
        while (count > 0 && !full()) {
            const std::size_t n = std::min(count, m_width - m_x);
            QRgb* line = currentLine();
            if (m_rightToLeft) {
                for (std::size_t i = 0; i < n; ++i)
                    line[m_width - 1 - m_x - i] = convert(in + i * pixelBytes);
            } else {
                convert.row(in, line + m_x, n);
            }
            in += n * pixelBytes;
            advance(n);
            count -= n;
        }
    }

private:
    QRgb* currentLine() const
    {
        const std::size_t y = m_topDown ? m_row : m_height - 1 - m_row;
        return reinterpret_cast<QRgb*>(m_picture.scanLine(static_cast<int>(y)));
    }

    void advance(std::size_t pixels)
    {
        m_x += pixels;
        if (m_x == m_width) {
            m_x = 0;
            ++m_row;
            m_stopped = decodeStopRequested();
        }
    }

    QImage& m_picture;
    std::size_t m_width;
    std::size_t m_height;
    bool m_topDown;
    bool m_rightToLeft;
    std::size_t m_x = 0;
    std::size_t m_row = 0;
    bool m_stopped = false;
};

void decodeRaw(FileBytes data, std::size_t pixelBytes, const PixelConverter& convert, PixelSink& sink)
{
    sink.copy(data.data(), data.size() / pixelBytes, pixelBytes, convert);
}

// Packets may run across line ends, as the format allows.
void decodeRunLength(FileBytes data, std::size_t pixelBytes, const PixelConverter& convert, PixelSink& sink)
{
    std::size_t pos = 0;
    while (pos < data.size() && !sink.full()) {
        const unsigned packet = data[pos++];
        const std::size_t count = (packet & 0x7F) + 1;
        if (packet & 0x80) {
            if (pos + pixelBytes > data.size())
                return;
            sink.fill(convert(data.data() + pos), count);
            pos += pixelBytes;
        } else {
            const std::size_t stored = std::min(count, (data.size() - pos) / pixelBytes);
            sink.copy(data.data() + pos, stored, pixelBytes, convert);
            pos += stored * pixelBytes;
        }
    }
}

} // namespace

bool mayBeTarga(FileBytes head, std::uint64_t fileSize)
{
    return head.size() >= kHeaderSize && headerAccepted(parseHeader(head), fileSize);
}

DecodeStatus readTarga(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBeTarga(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    const TargaHeader h = parseHeader(file);
    if (!pictureSizeAllowed(h.width, h.height))
        return DecodeStatus::TooLarge;
    const std::size_t pixelBytes = (h.pixelBits + 7u) / 8u;
    const std::size_t rowBytes = std::size_t{h.width} * pixelBytes;
    const FileBytes data = file.subspan(kHeaderSize + h.idLength + h.mapBytes());
    if (!h.runLength() && data.size() < rowBytes)
        return DecodeStatus::Truncated; // not one row: nothing to show
    // A run-length packet of a header byte and one pixel makes at most 128 pixels.
    const std::uint64_t mostPixels = h.runLength() ? mostMade(data.size(), 1 + pixelBytes, 128)
                                                   : mostMade(data.size(), pixelBytes, 1);
    if (!dataCanFill(h.width, h.height, mostPixels))
        return DecodeStatus::Truncated;
    if (!allocatePicture(h.width, h.height, pictureHasAlpha(h), picture))
        return DecodeStatus::TooLarge;

    const PixelConverter convert(h, readColorMap(file, h));
    if (h.runLength() || data.size() / rowBytes < h.height)
        picture.fill(pictureHasAlpha(h) ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0)); // shows what a short file holds
    PixelSink sink(h, picture);
    if (h.runLength())
        decodeRunLength(data, pixelBytes, convert, sink);
    else
        decodeRaw(data, pixelBytes, convert, sink);
    if (sink.stopped() || sink.rowsDone() == 0) {
        picture = QImage();
        return sink.stopped() ? DecodeStatus::Stopped : DecodeStatus::Truncated;
    }
    dropEmptyUndeclaredAlpha(h, picture);
    return DecodeStatus::Ok;
}

} // namespace imaging
