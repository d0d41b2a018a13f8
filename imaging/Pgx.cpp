// PGX, the single-component test format of JPEG 2000: a text header
// "PG ML|LM [+|-] depth width height" and then one sample per pixel in one
// byte (depth up to 8) or two (up to 16), big-endian (ML) or little-endian
// (LM). Signed samples are shifted so the lowest value shows black.
#include "imaging/CheckedSize.h"
#include "imaging/Readers.h"
#include "imaging/SampleScale.h"

#include <QColor>
#include <algorithm>
#include <optional>
#include <vector>

namespace imaging {
namespace {

struct PgxHeader {
    bool bigEndian = true;
    bool isSigned = false;
    std::uint32_t depth = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t dataOffset = 0;
};

bool isBlank(std::uint8_t c)
{
    return c == ' ' || c == '\t';
}

class HeaderScanner {
public:
    explicit HeaderScanner(FileBytes file) : m_file(file) {}

    std::size_t position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_file.size(); }
    std::uint8_t peek() const { return atEnd() ? 0 : m_file[m_pos]; }
    void advance() { ++m_pos; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_file[m_pos]))
            ++m_pos;
    }

    bool literal(const char* text)
    {
        for (; *text; ++text, ++m_pos) {
            if (atEnd() || m_file[m_pos] != static_cast<std::uint8_t>(*text))
                return false;
        }
        return true;
    }

    std::optional<std::uint32_t> number(std::uint32_t limit)
    {
        skipBlanks();
        const std::size_t start = m_pos;
        std::uint64_t value = 0;
        while (!atEnd() && m_file[m_pos] >= '0' && m_file[m_pos] <= '9') {
            value = value * 10 + (m_file[m_pos++] - '0');
            if (value > limit)
                return std::nullopt;
        }
        if (m_pos == start)
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }

private:
    FileBytes m_file;
    std::size_t m_pos = 0;
};

// "PG", then the byte order: ML for big-endian, LM for little; nullopt when
// the file does not begin so.
std::optional<bool> byteOrder(HeaderScanner& scan)
{
    if (!scan.literal("PG"))
        return std::nullopt;
    scan.skipBlanks();
    const std::uint8_t first = scan.peek();
    scan.advance();
    const std::uint8_t second = scan.peek();
    scan.advance();
    if (first == 'M' && second == 'L')
        return true;
    if (first == 'L' && second == 'M')
        return false;
    return std::nullopt;
}

// For a file that begins like a PGX file.
DecodeStatus parseHeader(FileBytes file, PgxHeader& h)
{
    HeaderScanner scan(file);
    h.bigEndian = byteOrder(scan).value_or(true);
    scan.skipBlanks();
    if (scan.peek() == '+' || scan.peek() == '-') {
        h.isSigned = scan.peek() == '-';
        scan.advance();
    }
    const auto depth = scan.number(255);
    const auto width = scan.number(kMaxSide);
    const auto height = scan.number(kMaxSide);
    if (!depth || !width || !height)
        return scan.atEnd() ? DecodeStatus::Truncated : DecodeStatus::Corrupt;
    if (*depth == 0 || *width == 0 || *height == 0)
        return DecodeStatus::Corrupt;
    if (*depth > 16)
        return DecodeStatus::Unsupported;
    // The header ends with one line break.
    scan.skipBlanks();
    if (scan.peek() == '\r')
        scan.advance();
    if (scan.peek() != '\n')
        return scan.atEnd() ? DecodeStatus::Truncated : DecodeStatus::Corrupt;
    h.depth = *depth;
    h.width = *width;
    h.height = *height;
    h.dataOffset = scan.position() + 1;
    return DecodeStatus::Ok;
}

// Grey level of every stored value: signed values are moved up by half the
// range, and values beyond depth bits are clamped.
std::vector<std::uint8_t> levelTable(const PgxHeader& h, std::size_t sampleBytes)
{
    const std::uint32_t maxValue = (std::uint32_t{1} << h.depth) - 1;
    const std::size_t storable = std::size_t{1} << (8 * sampleBytes);
    std::vector<std::uint8_t> table(storable);
    for (std::size_t stored = 0; stored < storable; ++stored) {
        std::int64_t value = static_cast<std::int64_t>(stored);
        if (h.isSigned) {
            if (stored >= storable / 2)
                value -= static_cast<std::int64_t>(storable); // two's complement in the container
            value += std::int64_t{1} << (h.depth - 1);
        }
        table[stored] = scaleTo8(static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, maxValue)), maxValue);
    }
    return table;
}

} // namespace

bool mayBePgx(FileBytes head, std::uint64_t)
{
    HeaderScanner scan(head);
    return byteOrder(scan).has_value();
}

DecodeStatus readPgx(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBePgx(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    PgxHeader h;
    if (const DecodeStatus status = parseHeader(file, h); status != DecodeStatus::Ok)
        return status;
    const std::size_t sampleBytes = h.depth > 8 ? 2 : 1;
    const FileBytes data = file.subspan(std::min(h.dataOffset, file.size()));
    const std::size_t rowBytes = std::size_t{h.width} * sampleBytes;
    const std::size_t rows = std::min<std::size_t>(h.height, data.size() / rowBytes);
    if (rows == 0 || !dataCanFill(h.width, h.height, pixelsOfRows(data.size(), rowBytes, h.width)))
        return DecodeStatus::Truncated;
    if (!allocatePicture(h.width, h.height, false, picture))
        return DecodeStatus::TooLarge;
    if (rows < h.height)
        picture.fill(qRgb(0, 0, 0)); // a short file shows what it holds

    const std::vector<std::uint8_t> levels = levelTable(h, sampleBytes);
    for (std::size_t y = 0; y < rows; ++y) {
        if (decodeStopRequested()) {
            picture = QImage();
            return DecodeStatus::Stopped;
        }
        const std::uint8_t* in = data.data() + y * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
        for (std::size_t x = 0; x < h.width; ++x) {
            std::size_t stored = in[x * sampleBytes];
            if (sampleBytes == 2) {
                const std::size_t next = in[x * 2 + 1];
                stored = h.bigEndian ? stored << 8 | next : next << 8 | stored;
            }
            const std::uint8_t level = levels[stored];
            out[x] = qRgb(level, level, level);
        }
    }
    return DecodeStatus::Ok;
}

} // namespace imaging
