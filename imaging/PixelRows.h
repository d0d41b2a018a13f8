#pragma once

#include <QColor>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Whole-row conversions of packed 8-bit samples to 32-bit pixels: the hot
// loops of the uncompressed readers. On little-endian machines a pixel is one
// unaligned 32-bit load; the last pixel of a 3-byte row is read bytewise so
// nothing past the row is touched.
namespace imaging {

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Blue, green, red per pixel, as BMP, Targa and Sun raster store them.
inline void bgrRow(const std::uint8_t* in, QRgb* out, std::size_t width)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 1 < width; ++x, in += 3)
            out[x] = load32(in) | 0xFF000000u;
    }
    for (; x < width; ++x, in += 3)
        out[x] = qRgb(in[2], in[1], in[0]);
}

// Red, green, blue per pixel, as PNM and RGB-ordered Sun rasters store them.
inline void rgbRow(const std::uint8_t* in, QRgb* out, std::size_t width)
{
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 1 < width; ++x, in += 3) {
            out[x] = __builtin_bswap32(load32(in)) >> 8 | 0xFF000000u;
        }
    }
    for (; x < width; ++x, in += 3)
        out[x] = qRgb(in[0], in[1], in[2]);
}

// Blue, green, red and a fourth byte that is alpha (keepAlpha) or padding.
inline void bgraRow(const std::uint8_t* in, QRgb* out, std::size_t width, bool keepAlpha)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (keepAlpha) {
            std::memcpy(out, in, width * 4);
        } else {
            for (std::size_t x = 0; x < width; ++x, in += 4)
                out[x] = load32(in) | 0xFF000000u;
        }
    } else {
        for (std::size_t x = 0; x < width; ++x, in += 4)
            out[x] = qRgba(in[2], in[1], in[0], keepAlpha ? in[3] : 255);
    }
}

} // namespace imaging
