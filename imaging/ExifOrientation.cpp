/*
 * Walks the first image directory of the TIFF structure behind the six-byte Exif header until it
 * meets a usable orientation entry. That header alone decides between nullopt and a value; after
 * it, anything missing or malformed gives 1. TiffView's reads do not test their offsets, so each
 * offset taken from the data goes through has() first.
 */
#include "imaging/ExifOrientation.h"

#include <cstring>

namespace imaging {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// Bounds-checked reads from the TIFF structure inside the segment.
class TiffView {
public:
    TiffView(std::span<const std::uint8_t> bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    bool has(std::size_t offset, std::size_t length) const
    {
        // Subtracting after the first test avoids the overflow that offset + length could have.
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    std::uint16_t u16(std::size_t offset) const
    {
        const std::uint8_t a = m_bytes[offset];
        const std::uint8_t b = m_bytes[offset + 1];
        return static_cast<std::uint16_t>(m_bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    std::uint32_t u32(std::size_t offset) const
    {
        const std::uint32_t high = u16(offset + (m_bigEndian ? 0 : 2));
        const std::uint32_t low = u16(offset + (m_bigEndian ? 2 : 0));
        return (high << 16) | low;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};

} // namespace

std::optional<int> exifOrientation(std::span<const std::uint8_t> segment)
{
    static constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (segment.size() < sizeof kExifHeader || std::memcmp(segment.data(), kExifHeader, sizeof kExifHeader) != 0)
        return std::nullopt;
    if (segment.size() < sizeof kExifHeader + 8)
        return 1;
    const std::span<const std::uint8_t> tiff = segment.subspan(sizeof kExifHeader);
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const TiffView view(tiff, bigEndian);
    if (view.u16(2) != 42)
        return 1;
    const std::size_t directory = view.u32(4);
    if (!view.has(directory, 2))
        return 1;
    const std::size_t entries = view.u16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow a two-byte count: with the directory at 8, the second entry
        // starts at 8 + 2 + 12 = 22.
        const std::size_t entry = directory + 2 + i * 12;
        if (!view.has(entry, 12))
            return 1;
        if (view.u16(entry) == kOrientationTag && view.u16(entry + 2) == kShortType) {
            // A short fills the first two bytes of the entry's four-byte value field, in either
            // byte order.
            const int value = view.u16(entry + 8);
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

} // namespace imaging
