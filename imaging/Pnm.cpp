// Netpbm bitmaps, grey maps and pixmaps: P1 to P3 as text, P4 to P6 as
// binary; maximum sample values up to 65535 (two big-endian bytes per sample
// above 255); comments in the header.
#include "imaging/CheckedSize.h"
#include "imaging/PixelRows.h"
#include "imaging/Readers.h"
#include "imaging/SampleScale.h"

#include <QColor>
#include <algorithm>
#include <optional>
#include <vector>

namespace imaging {
namespace {

// The set is spelled out, so it does not depend on the locale. The scanner, the check before
// binary data and mayBePnm share it and so agree on what separates fields.
bool isSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Walks the text parts of the file: numbers between white space and comments.
class TextScanner {
public:
    // The position only moves forward, and each read skips leading space and comments itself, so
    // calls can follow one another directly.
    TextScanner(FileBytes file, std::size_t pos) : m_file(file), m_pos(pos) {}

    std::size_t position() const { return m_pos; }

    void skipSpaceAndComments()
    {
        while (m_pos < m_file.size()) {
            if (m_file[m_pos] == '#') {
                // Stops on the line end itself, which the next turn of the outer loop skips as
                // white space.
                while (m_pos < m_file.size() && m_file[m_pos] != '\n' && m_file[m_pos] != '\r')
                    ++m_pos;
            } else if (isSpace(m_file[m_pos])) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    // A decimal number of at most limit; nullopt when none is there or it is larger.
    std::optional<std::uint32_t> number(std::uint32_t limit)
    {
        skipSpaceAndComments();
        std::uint64_t value = 0;
        const std::size_t start = m_pos;
        while (m_pos < m_file.size() && m_file[m_pos] >= '0' && m_file[m_pos] <= '9') {
            value = value * 10 + (m_file[m_pos] - '0');
            // Checked after each digit, so value never exceeds a 32-bit limit before the next
            // multiplication and the 64-bit sum cannot overflow, however long the digit run. With
            // limit 65535, "65536" passes 6553 and fails on its last digit, leaving the position
            // there.
            if (value > limit)
                return std::nullopt;
            ++m_pos;
        }
        if (m_pos == start)
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }

    // One bitmap digit, which need not be separated from the next.
    std::optional<std::uint32_t> bit()
    {
        skipSpaceAndComments();
        // Takes a single character, so "101" gives three pixels where number() would read one
        // value.
        if (m_pos < m_file.size() && (m_file[m_pos] == '0' || m_file[m_pos] == '1'))
            return static_cast<std::uint32_t>(m_file[m_pos++] - '0');
        return std::nullopt;
    }

private:
    FileBytes m_file;
    std::size_t m_pos;
};

struct PnmHeader {
    char kind = 0; // '1' to '6'
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Stays 1 for bitmaps, whose header has no such field.
    std::uint32_t maxValue = 1;
    std::size_t dataOffset = 0;

    bool bitmap() const { return kind == '1' || kind == '4'; }
    bool colour() const { return kind == '3' || kind == '6'; }
    // Compares characters: '1' to '3' are the text kinds.
    bool text() const { return kind <= '3'; }
};

// For a file that begins like a netpbm file.
DecodeStatus parseHeader(FileBytes file, PnmHeader& h)
{
    // Needs at least two bytes, which mayBePnm has checked by the time readPnm calls this.
    h.kind = static_cast<char>(file[1]);
    TextScanner scan(file, 2);
    const auto width = scan.number(kMaxSide);
    const auto height = scan.number(kMaxSide);
    const auto maxValue = h.bitmap() ? std::optional<std::uint32_t>(1) : scan.number(65535);
    if (!width || !height || !maxValue) {
        // Running out of bytes means the header was cut off; stopping earlier means something
        // other than an acceptable number stood there.
        return scan.position() >= file.size() ? DecodeStatus::Truncated : DecodeStatus::Corrupt;
    }
    h.width = *width;
    h.height = *height;
    h.maxValue = *maxValue;
    // Later code divides by the width and by the row size, so zero sides must not get past here.
    if (h.width == 0 || h.height == 0 || h.maxValue == 0)
        return DecodeStatus::Corrupt;
    // Binary data starts after exactly one white-space character.
    if (!h.text() && (scan.position() >= file.size() || !isSpace(file[scan.position()])))
        return DecodeStatus::Truncated;
    // In "P5 2 2 255\n" the scan stops at 10, so the samples start at 11. A text file may end
    // right after its header, which puts this one past the file's end; binaryData clamps it and
    // decodeText takes the 1 off again.
    h.dataOffset = scan.position() + 1;
    return DecodeStatus::Ok;
}

QRgb* row(QImage& picture, std::size_t y)
{
    return reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
}

// Returns the number of pixels decoded.
std::size_t decodeText(FileBytes file, const PnmHeader& h, QImage& picture)
{
    // Back to where the header scan stopped, since text may have a comment there instead of white
    // space.
    TextScanner scan(file, h.dataOffset - 1);
    const std::vector<std::uint8_t> scale = scaleTable(h.maxValue);
    const std::size_t channels = h.colour() ? 3 : 1;
    // Widened before multiplying, so the product is not computed in 32 bits.
    const std::size_t total = std::size_t{h.width} * h.height;
    for (std::size_t i = 0; i < total; ++i) {
        // Asked once per row. The partial count does not pass for a short file, because readPnm
        // asks again and drops the picture.
        if (i % h.width == 0 && decodeStopRequested())
            return i;
        std::uint8_t sample[3];
        for (std::size_t c = 0; c < channels; ++c) {
            // Text samples above the maximum are taken as the maximum.
            const auto value = h.bitmap() ? scan.bit() : scan.number(UINT32_MAX);
            // The end of the file, a stray character or a number beyond 32 bits ends the decode
            // here. Pixel i is left unwritten even if some of its samples were read.
            if (!value)
                return i;
            // In bitmaps 1 is black. Other samples are clamped first, which keeps the table index
            // within 0 to maxValue.
            sample[c] = h.bitmap() ? (*value ? 0 : 255) : scale[std::min(*value, h.maxValue)];
        }
        const QRgb colour = channels == 3 ? qRgb(sample[0], sample[1], sample[2]) : qRgb(sample[0], sample[0], sample[0]);
        row(picture, i / h.width)[i % h.width] = colour;
    }
    return total;
}

void decodeBitmapRow(const std::uint8_t* in, QRgb* out, std::size_t width)
{
    // The highest bit is the leftmost pixel: x = 10 reads byte 1, shifted right by 5.
    for (std::size_t x = 0; x < width; ++x)
        out[x] = (in[x / 8] >> (7 - x % 8)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

template <bool Wide>
void decodeSampleRow(const std::uint8_t* in, QRgb* out, std::size_t width, bool colour, const std::uint8_t* scale,
                     std::uint32_t maxValue)
{
    // Samples that already span 0 to 255 need no table, so colour rows take the faster whole-row
    // conversion.
    if (!Wide && colour && maxValue == 255) {
        rgbRow(in, out, width);
        return;
    }
    // Here i counts samples, not bytes: wide sample 1 lies in bytes 2 and 3, and 0x01 0x2C there
    // gives 300. The clamp keeps binary samples above the maximum inside the table.
    const auto sample = [&](std::size_t i) {
        const std::uint32_t v = Wide ? static_cast<std::uint32_t>(in[2 * i] << 8 | in[2 * i + 1]) : in[i];
        return scale[std::min(v, maxValue)];
    };
    if (colour) {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = qRgb(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2));
    } else {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t v = sample(x);
            out[x] = qRgb(v, v, v);
        }
    }
}

std::size_t binaryRowBytes(const PnmHeader& h)
{
    // Bitmap rows are padded to a whole byte: 10 pixels take (10 + 7) / 8 = 2 bytes.
    if (h.bitmap())
        return (std::size_t{h.width} + 7) / 8;
    return std::size_t{h.width} * (h.colour() ? 3 : 1) * (h.maxValue > 255 ? 2 : 1);
}

FileBytes binaryData(FileBytes file, const PnmHeader& h)
{
    // The offset is clamped because subspan must not start past the end of the file.
    return file.subspan(std::min(h.dataOffset, file.size()));
}

// Returns the number of pixels in the whole rows decoded.
std::size_t decodeBinary(FileBytes file, const PnmHeader& h, QImage& picture)
{
    const FileBytes data = binaryData(file, h);
    const bool wide = h.maxValue > 255;
    const std::size_t rowBytes = binaryRowBytes(h);
    // A partial last row is dropped: 150 bytes at 60 per row give 2 rows.
    const std::size_t rows = std::min<std::size_t>(h.height, data.size() / rowBytes);
    const std::vector<std::uint8_t> scale = scaleTable(h.maxValue);
    for (std::size_t y = 0; y < rows; ++y) {
        if (decodeStopRequested())
            return y * h.width;
        const std::uint8_t* in = data.data() + y * rowBytes;
        if (h.bitmap())
            decodeBitmapRow(in, row(picture, y), h.width);
        else if (wide)
            decodeSampleRow<true>(in, row(picture, y), h.width, h.colour(), scale.data(), h.maxValue);
        else
            decodeSampleRow<false>(in, row(picture, y), h.width, h.colour(), scale.data(), h.maxValue);
    }
    return rows * h.width;
}

// A text sample takes at least one character and, but for bitmap digits, a
// separator after it.
std::uint64_t mostPixels(FileBytes file, const PnmHeader& h)
{
    // The added 1 stands for the separator that the last text sample may lack: "1 2 3" is 5 bytes
    // but counts as 6, enough for one colour pixel at three samples of two characters. Binary data
    // takes it off again.
    const std::uint64_t dataBytes = binaryData(file, h).size() + 1;
    if (!h.text())
        return pixelsOfRows(dataBytes - 1, binaryRowBytes(h), h.width);
    if (h.bitmap())
        return dataBytes;
    return mostMade(dataBytes, h.colour() ? 6 : 2, 1);
}

} // namespace

bool mayBePnm(FileBytes head, std::uint64_t)
{
    // A head of just two bytes passes, and parseHeader then reports it as truncated.
    return head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
        && (head.size() == 2 || isSpace(head[2]) || head[2] == '#');
}

// The checks run from cheap to costly, and the picture is allocated only once the header, the size
// and the amount of data have passed. A tiny file declaring a huge picture is thus refused before
// memory is taken for it.
DecodeStatus readPnm(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBePnm(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    PnmHeader h;
    if (const DecodeStatus status = parseHeader(file, h); status != DecodeStatus::Ok)
        return status;
    if (!pictureSizeAllowed(h.width, h.height))
        return DecodeStatus::TooLarge;
    if (!h.text() && binaryData(file, h).size() < binaryRowBytes(h))
        return DecodeStatus::Truncated; // not one row: nothing to show
    if (!dataCanFill(h.width, h.height, mostPixels(file, h)))
        return DecodeStatus::Truncated;
    if (!allocatePicture(h.width, h.height, false, picture))
        return DecodeStatus::TooLarge;
    // Text counts as incomplete because only decoding shows how many samples it holds. The fill
    // must come before the decode, which leaves pixels it does not reach untouched.
    const bool complete = !h.text() && binaryData(file, h).size() / binaryRowBytes(h) >= h.height;
    if (!complete)
        picture.fill(qRgb(0, 0, 0)); // a short file shows what it holds
    const std::size_t decoded = h.text() ? decodeText(file, h, picture) : decodeBinary(file, h, picture);
    // One decoded pixel is enough for Ok. A stop request discards even a fully decoded picture, so
    // a partial one is never returned as a short file's result.
    if (decoded == 0 || decodeStopRequested()) {
        picture = QImage();
        return decodeStopRequested() ? DecodeStatus::Stopped : DecodeStatus::Truncated;
    }
    return DecodeStatus::Ok;
}

} // namespace imaging
