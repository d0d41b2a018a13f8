// Windows and OS/2 bitmaps: core (12-byte), OS/2 2.x (16 and 64-byte) and
// Windows headers of 40, 52, 56, 108 and 124 bytes; 1, 4, 8, 16, 24 and
// 32 bits; uncompressed, RLE8, RLE4 and bit fields; bottom-up and top-down.
#include "imaging/BmpColourSpace.h"
#include "imaging/ByteCursor.h"
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/PixelRows.h"
#include "imaging/Readers.h"
#include "imaging/SampleScale.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace imaging {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

// Unscoped, so the raw field of the file can be stored and compared without a cast, even when it
// holds a code that is not listed.
enum Compression : std::uint32_t { Uncompressed = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// The fields of all header versions in one form. What a short header lacks keeps the default given
// here, such as no compression.
struct BmpHeader {
    std::uint32_t headerSize = 0;
    std::uint32_t pixelOffset = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = Uncompressed;
    // 0 stands for the full table of the bit depth.
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    // Counted from the start of the file, past any masks that follow a 40-byte header.
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
};

// mayBeBmp asks this before readHeader runs, so the size tests there only have to tell these
// lengths apart.
bool knownHeaderSize(std::uint32_t size)
{
    switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        return true;
    default:
        return false;
    }
}

// Reads the file header and the information header of a file that begins
// like a bitmap.
DecodeStatus readHeader(FileBytes file, BmpHeader& h)
{
    // The pixel offset is at byte 10 and the header size at byte 14, which leaves the cursor at
    // byte 18, where the width starts.
    ByteCursor c(file, 10);
    h.pixelOffset = c.u32le();
    h.headerSize = c.u32le();
    // Past this check the whole stated header is in the file, so the reads below need no failed()
    // test.
    if (file.size() < kFileHeaderSize + h.headerSize)
        return DecodeStatus::Truncated;

    std::int64_t signedHeight = 0;
    // The 12-byte header has unsigned 16-bit sides, so it cannot state a top-down picture, and its
    // palette entries have no fourth byte.
    if (h.headerSize == 12) {
        h.width = c.u16le();
        signedHeight = c.u16le();
        c.skip(2); // planes
        h.bitCount = c.u16le();
        h.paletteEntrySize = 3;
    } else {
        h.width = c.i32le();
        signedHeight = c.i32le();
        c.skip(2);
        h.bitCount = c.u16le();
        if (h.headerSize >= 20)
            h.compression = c.u32le();
        if (h.headerSize >= 36) {
            c.skip(12); // image size, resolution
            h.colorsUsed = c.u32le();
        }
    }
    h.topDown = signedHeight < 0;
    // The 64-bit type lets a height of -2^31 be negated without overflow.
    h.height = signedHeight < 0 ? -signedHeight : signedHeight;
    h.paletteOffset = kFileHeaderSize + h.headerSize;

    // OS/2 2.x numbers its own Huffman and RLE24 codes 3 and 4.
    if (h.headerSize == 64 && h.compression > Rle4)
        return DecodeStatus::Unsupported;
    if (h.compression == BitFields || h.compression == AlphaBitFields) {
        // Red, green and blue masks follow the 40-byte part of the header,
        // then alpha when the compression or a longer header has one.
        const bool alphaMask = h.compression == AlphaBitFields || h.headerSize >= 56;
        const std::size_t maskCount = alphaMask ? 4 : 3;
        // Byte 54 serves both layouts: longer headers hold the masks inside themselves at that
        // place, and a 40-byte header has them right behind it.
        ByteCursor masks(file, kFileHeaderSize + 40);
        for (std::size_t i = 0; i < maskCount; ++i)
            h.masks[i] = masks.u32le();
        if (masks.failed())
            return DecodeStatus::Truncated;
        // Only here do the masks lie outside the header and push the palette back: to 54 + 12 = 66
        // with three masks, or 54 + 16 = 70 with four.
        if (h.headerSize == 40)
            h.paletteOffset += (h.compression == AlphaBitFields ? 4 : 3) * 4;
    }
    return DecodeStatus::Ok;
}

// Must pass before any size is worked out: a bitCount of 0 would end up as a divisor in mostPixels
// and decodeUncompressed.
bool depthFitsCompression(const BmpHeader& h)
{
    switch (h.compression) {
    case Uncompressed:
        return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16
            || h.bitCount == 24 || h.bitCount == 32;
    case Rle8:
        return h.bitCount == 8;
    case Rle4:
        return h.bitCount == 4;
    case BitFields:
    case AlphaBitFields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return false;
    }
}

using Palette = std::array<QRgb, 256>;

// The colour table, capped at what the file holds; missing entries are black.
Palette readPalette(FileBytes file, const BmpHeader& h)
{
    // All 256 entries are set, so any index of up to 8 bits is a valid lookup however short the
    // file's table is.
    Palette palette;
    palette.fill(qRgb(0, 0, 0));
    if (h.bitCount > 8)
        return palette;
    const std::size_t full = std::size_t{1} << h.bitCount;
    // With 4 bits full is 16: a colorsUsed of 0 or 300 gives 16, and 10 gives 10.
    std::size_t count = h.colorsUsed == 0 || h.colorsUsed > full ? full : h.colorsUsed;
    // Tested first because the subtraction is unsigned and would wrap. The division then counts
    // whole entries only.
    if (h.paletteOffset < file.size())
        count = std::min(count, (file.size() - h.paletteOffset) / h.paletteEntrySize);
    else
        count = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are stored blue, green, red; a fourth byte is ignored.
        const std::uint8_t* e = file.data() + h.paletteOffset + i * h.paletteEntrySize;
        palette[i] = qRgb(e[2], e[1], e[0]);
    }
    return palette;
}

// One colour channel described by a mask: its position and a table from the
// masked value (reduced to at most 16 bits) to 8 bits.
struct Channel {
    int shift = 0;
    int drop = 0; // low bits discarded beyond 16
    std::vector<std::uint8_t> table;

    // The mask must be the one makeChannel got, or the index may leave the table. With 0x07E0,
    // pixel 0xFFFF gives 0x07E0 >> 5 = 63, the top value for 6 bits.
    std::uint8_t operator()(std::uint32_t pixel, std::uint32_t mask) const
    {
        return table[((pixel & mask) >> shift) >> drop];
    }
};

// Fails on a mask with gaps: 0x0F0F has 8 set bits but only 4 ones in a row from its lowest, so no
// single shift would bring its value together.
bool makeChannel(std::uint32_t mask, Channel& channel)
{
    // An absent channel reads as 0 for each pixel. It also has to leave early, since countr_zero
    // would give 32, too far to shift a 32-bit value.
    if (mask == 0) {
        channel.table.assign(1, 0);
        return true;
    }
    channel.shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    if (std::countr_one(mask >> channel.shift) != bits)
        return false; // not one contiguous run of bits
    // A 32-bit mask drops 16 bits, so the table's top value stays at 65535 and the shift below
    // never reaches 32.
    channel.drop = bits > 16 ? bits - 16 : 0;
    channel.table = scaleTable((std::uint32_t{1} << (bits - channel.drop)) - 1);
    return true;
}

// Turns a raw 16 or 32-bit pixel into a colour. makeMaskDecoder has to fill it first, as a lookup
// in an empty table is out of range.
struct MaskDecoder {
    std::array<std::uint32_t, 4> masks;
    std::array<Channel, 4> channels;
    bool hasAlpha;

    // decodeRow tests for these two byte layouts so that it can convert a whole row at once
    // instead of doing table lookups per pixel.
    bool standardRgb() const { return masks == std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0}; }
    bool standardArgb() const { return masks == std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000}; }

    // Without an alpha mask the fourth table holds just 0, which would make the picture fully
    // transparent, so 255 is used instead.
    QRgb operator()(std::uint32_t pixel) const
    {
        return qRgba(channels[0](pixel, masks[0]), channels[1](pixel, masks[1]),
                     channels[2](pixel, masks[2]), hasAlpha ? channels[3](pixel, masks[3]) : 255);
    }
};

// The leftmost pixel is in the highest bits of a byte. At 4 bits, x = 0 shifts by 4 and x = 1 by
// 0; at 1 bit, x = 10 reads byte 1 with a shift of 8 - 3 = 5.
void decodeIndexedRow(const std::uint8_t* in, QRgb* out, std::size_t width, int bits, const Palette& palette)
{
    const int perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        const int shift = 8 - bits * (1 + static_cast<int>(x % static_cast<std::size_t>(perByte)));
        out[x] = palette[(in[x / static_cast<std::size_t>(perByte)] >> shift) & valueMask];
    }
}

void decodeRow(const std::uint8_t* in, QRgb* out, std::size_t width, const BmpHeader& h,
               const Palette& palette, const MaskDecoder& masks)
{
    switch (h.bitCount) {
    case 1: case 4: case 8:
        decodeIndexedRow(in, out, width, h.bitCount, palette);
        break;
    case 16:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = masks(static_cast<std::uint32_t>(in[2 * x] | in[2 * x + 1] << 8));
        break;
    case 24:
        bgrRow(in, out, width);
        break;
    case 32:
        // Uncompressed 32-bit files have to be caught here: their masks are all zero, so the table
        // path would turn each pixel black.
        if (h.compression == Uncompressed || masks.standardRgb()) {
            bgraRow(in, out, width, false);
        } else if (masks.standardArgb()) {
            bgraRow(in, out, width, true);
        } else {
            for (std::size_t x = 0; x < width; ++x, in += 4)
                out[x] = masks(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8
                               | static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
        }
        break;
    default:
        break;
    }
}

QRgb* rowFor(QImage& picture, const BmpHeader& h, std::size_t fileRow)
{
    const std::size_t y = h.topDown ? fileRow : static_cast<std::size_t>(h.height) - 1 - fileRow;
    return reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
}

// Stored rows are padded to 32 bits; widths are below 2^31, so this cannot overflow.
std::uint64_t storedRowBytes(const BmpHeader& h)
{
    // Three pixels of 24 bits are 72 bits: (72 + 31) / 32 = 3 words, or 12 bytes.
    return (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
}

DecodeStatus decodeUncompressed(FileBytes data, const BmpHeader& h, const Palette& palette, const MaskDecoder& masks,
                                QImage& picture)
{
    const auto width = static_cast<std::size_t>(h.width);
    const auto height = static_cast<std::size_t>(h.height);
    const auto rowBytes = static_cast<std::size_t>(storedRowBytes(h));
    // Only whole rows count: 1000 bytes in rows of 300 give 3. In a bottom-up file these are the
    // lowest lines, so the black part is at the top. rowBytes is at least 4, as width and depth
    // are not 0 here.
    const std::size_t rows = std::min(height, data.size() / rowBytes);
    if (rows < height)
        picture.fill(qRgb(0, 0, 0)); // a short file shows the rows it holds
    for (std::size_t row = 0; row < rows; ++row) {
        if (decodeStopRequested())
            return DecodeStatus::Stopped;
        decodeRow(data.data() + row * rowBytes, rowFor(picture, h, row), width, h, palette, masks);
    }
    return DecodeStatus::Ok;
}

// Runs of palette indexes with escapes for end of line, end of picture,
// jumps and literal stretches. Pixels never written keep colour 0.
DecodeStatus decodeRunLength(FileBytes data, const BmpHeader& h, const Palette& palette, QImage& picture)
{
    const auto width = static_cast<std::size_t>(h.width);
    const auto height = static_cast<std::size_t>(h.height);
    const bool nibbles = h.compression == Rle4;
    picture.fill(palette[0]);
    std::size_t x = 0;
    std::size_t row = 0;
    std::size_t pos = 0;
    // Clips instead of failing: x moves on past the right edge without writing, so an overlong run
    // does not spill into the next row.
    auto put = [&](unsigned index) {
        if (x < width && row < height)
            rowFor(picture, h, row)[x] = palette[index];
        ++x;
    };
    // Running out of data is not an error; the pixels made so far are kept.
    while (pos + 1 < data.size() && row < height) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        // A run. RLE4 alternates the two halves of the value: count 5 with 0x12 gives 1, 2, 1, 2,
        // 1.
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i)
                put(nibbles ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        } else if (value == 0) {
            x = 0;
            ++row;
            if (decodeStopRequested())
                return DecodeStatus::Stopped;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 1 >= data.size())
                break;
            // Jumps are relative on both axes: from x = 10 in row 2, the bytes 5 and 1 lead to x =
            // 15 in row 3.
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else {
            // Values from 3 up count literal pixels. In RLE4, 5 pixels take (5 + 1) / 2 = 3 bytes
            // and one of padding, so pos moves by 4.
            const std::size_t bytes = nibbles ? (value + 1) / 2 : value;
            const std::size_t available = std::min(bytes, data.size() - pos);
            // Stops at the last byte present. If the stretch was cut short, pos then lands past
            // the end and the outer loop finishes.
            for (unsigned i = 0; i < value && i / (nibbles ? 2 : 1) < available; ++i) {
                const unsigned byte = data[pos + (nibbles ? i / 2 : i)];
                put(nibbles ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            pos += bytes + (bytes & 1); // literal stretches end on a 16-bit boundary
        }
    }
    return DecodeStatus::Ok;
}

// Two bytes of run-length data, a run or an escape, make at most 255 pixels
// or the rest of a row. Escapes that skip further are taken to stop there: a
// few bytes declaring a huge, mostly skipped picture are not a real bitmap.
std::uint64_t mostPixels(FileBytes data, const BmpHeader& h)
{
    // At width 400, 1000 bytes are 500 pairs of at most 400 pixels, 200000 in all.
    if (h.compression == Rle8 || h.compression == Rle4)
        return mostMade(data.size(), 2, std::max<std::uint64_t>(255, static_cast<std::uint64_t>(h.width)));
    // Counted in bits, since a pixel can be smaller than a byte: 100 bytes at 4 bits make 200
    // pixels.
    return mostMade(std::uint64_t{data.size()} * 8, h.bitCount, 1);
}

bool makeMaskDecoder(const BmpHeader& h, MaskDecoder& decoder)
{
    decoder.masks = h.masks;
    // This form has no masks in the file; its pixels hold 5 bits each of red, green and blue, with
    // the top bit unused.
    if (h.compression == Uncompressed && h.bitCount == 16)
        decoder.masks = {0x7C00, 0x03E0, 0x001F, 0};
    // No 16-bit pixel can set the upper half, so mask bits there would only distort the scaling or
    // make makeChannel see a gap.
    if (h.bitCount == 16) {
        for (auto& mask : decoder.masks)
            mask &= 0xFFFF;
    }
    // Taken after the cut above, so an alpha mask wholly in the upper half counts as none for
    // 16-bit pixels.
    decoder.hasAlpha = decoder.masks[3] != 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!makeChannel(decoder.masks[i], decoder.channels[i]))
            return false;
    }
    return true;
}

} // namespace

// Two letters alone would match too many files, so the header size must be a known one too. A head
// under 18 bytes fails, as the cursor cannot read that field.
bool mayBeBmp(FileBytes head, std::uint64_t)
{
    ByteCursor c(head, 14);
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M' && knownHeaderSize(c.u32le()) && !c.failed();
}

// Checks run from cheap to costly, and memory for the picture is taken only after the header, the
// sizes and the masks have passed. On any status but Ok the picture is left null.
DecodeStatus readBmp(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBeBmp(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    BmpHeader h;
    if (const DecodeStatus status = readHeader(file, h); status != DecodeStatus::Ok)
        return status;
    if (!depthFitsCompression(h))
        return h.compression > AlphaBitFields ? DecodeStatus::Unsupported : DecodeStatus::Corrupt;
    // The height has lost its sign by now, so this catches a height of 0 and a width of 0 or less;
    // the casts to unsigned below rely on it.
    if (h.width <= 0 || h.height <= 0)
        return DecodeStatus::Corrupt;
    if (h.topDown && (h.compression == Rle8 || h.compression == Rle4))
        return DecodeStatus::Corrupt; // run-length bitmaps are bottom-up only
    if (h.pixelOffset < h.paletteOffset)
        return DecodeStatus::Corrupt;
    // Keeps the subspan below in range and the data at least one byte long.
    if (h.pixelOffset >= file.size())
        return DecodeStatus::Truncated;

    const bool runLength = h.compression == Rle8 || h.compression == Rle4;
    const FileBytes data = file.subspan(h.pixelOffset);
    if (!pictureSizeAllowed(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height)))
        return DecodeStatus::TooLarge;
    if (!runLength && data.size() < storedRowBytes(h))
        return DecodeStatus::Truncated; // not one row: nothing to show
    // A 10000 x 10000 picture of 24 bits with one stored row has 30000 bytes, good for 10000
    // pixels. Even with the allowance of 8388608 that is far below 100 million, so it is refused.
    if (!dataCanFill(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), mostPixels(data, h)))
        return DecodeStatus::Truncated;

    MaskDecoder masks{};
    if (!makeMaskDecoder(h, masks))
        return DecodeStatus::Corrupt;
    const bool hasAlpha = (h.compression == BitFields || h.compression == AlphaBitFields) && masks.hasAlpha;
    if (!allocatePicture(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(h.height), hasAlpha, picture))
        return DecodeStatus::TooLarge;

    const Palette palette = readPalette(file, h);
    const DecodeStatus status =
        runLength ? decodeRunLength(data, h, palette, picture) : decodeUncompressed(data, h, palette, masks, picture);
    // Both decoders return only Ok or Stopped, so this drops the half-made picture of a stopped
    // decode.
    if (status != DecodeStatus::Ok) {
        picture = QImage();
        return status;
    }
    // Done last on the finished pixels, so indexed, masked and run-length pictures all get the
    // same colour conversion.
    convertToDisplay(picture, bmpColourProfile(file));
    return DecodeStatus::Ok;
}

} // namespace imaging
