#pragma once

#include "imaging/DecodeBudget.h"
#include "imaging/LargeBuffer.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>

// Every size read from a file goes through these before anything is allocated.
namespace imaging {

// 2^30 pixels (4 GiB decoded) lets a 30000 x 20000 panorama open and
// refuses absurd headers before any allocation.
inline constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 30;
inline constexpr std::uint32_t kMaxSide = 1u << 20;

inline std::optional<std::size_t> checkedMul(std::size_t a, std::size_t b)
{
    std::size_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

inline std::optional<std::size_t> checkedAdd(std::size_t a, std::size_t b)
{
    std::size_t r;
    if (__builtin_add_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

// True when a picture of this size may be decoded at all, and within this
// thread's decode budget.
inline bool pictureSizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
        && width * height <= kMaxDecodedPixels && decodeBudgetAllows(width, height);
}

// A library that decodes into buffers of its own holds them beside the
// picture. Together they may take what the largest picture takes alone,
// and no more than this thread's budget.
inline constexpr std::uint64_t kMaxWorkingSetBytes = kMaxDecodedPixels * 4;

inline bool workingSetAllowed(std::uint64_t bytes)
{
    return bytes <= kMaxWorkingSetBytes && decodeBudgetAllowsBytes(bytes);
}

// Memory follows the file. A picture is allocated only when the file's data
// could make that many pixels at the format's largest expansion, or when it
// needs no more than a fixed allowance beyond that: a truncated file still
// shows the rows it holds, and a few bytes cannot claim gigabytes.
inline constexpr std::uint64_t kUnbackedPixelAllowance = std::uint64_t{1} << 23; // 32 MiB of pixels

// The most units that count bytes can make when every unitBytes bytes (a
// run, a packet, a code, a row) make at most perUnit; saturates.
inline std::uint64_t mostMade(std::uint64_t bytes, std::uint64_t unitBytes, std::uint64_t perUnit)
{
    const std::uint64_t units = bytes / unitBytes + (bytes % unitBytes != 0 ? 1 : 0);
    std::uint64_t made;
    return __builtin_mul_overflow(units, perUnit, &made) ? UINT64_MAX : made;
}

// True when a width x height picture is within what data that can make at
// most mostPixels pixels may allocate.
inline bool dataCanFill(std::uint64_t width, std::uint64_t height, std::uint64_t mostPixels)
{
    std::uint64_t declared;
    std::uint64_t allowed;
    if (__builtin_mul_overflow(width, height, &declared))
        return false;
    return __builtin_add_overflow(mostPixels, kUnbackedPixelAllowance, &allowed) || declared <= allowed;
}

// The largest expansions of the shared codecs. Deflate makes at most 1032
// bytes of one. Every 8 x 8 block of a JPEG scan takes at least one bit, so a
// byte stands for at most 512 pixels (libjpeg shows the rest of a truncated
// file grey).
inline constexpr std::uint64_t kMostInflatedPerByte = 1032;
inline constexpr std::uint64_t kMostJpegPixelsPerByte = 512;

// The most symbols (pixels or bytes) this many LZW codes can make: after a
// clear the k-th code stands for at most k symbols, and no code for more than
// the 4096 entries of the dictionary.
inline std::uint64_t mostLzwSymbols(std::uint64_t codes)
{
    constexpr std::uint64_t kLongestString = 4096;
    if (codes >= 2 * kLongestString)
        return codes > UINT64_MAX / kLongestString ? UINT64_MAX : codes * kLongestString;
    return codes * (codes + 1) / 2;
}

// The pixels of whole rows that decodedBytes of row data (rowBytes per row)
// can make; a part of a row counts as a row.
inline std::uint64_t pixelsOfRows(std::uint64_t decodedBytes, std::uint64_t rowBytes, std::uint64_t width)
{
    return mostMade(decodedBytes, rowBytes == 0 ? 1 : rowBytes, width);
}

// Allocates the one output buffer of a decode in the given 32-bit format.
// Returns false (and leaves out null) when the size is refused or the
// allocation fails.
inline bool allocatePicture(std::uint64_t width, std::uint64_t height, QImage::Format format, QImage& out)
{
    out = QImage();
    if (!pictureSizeAllowed(width, height))
        return false;
    out = allocateLargePicture(static_cast<int>(width), static_cast<int>(height), format);
    return !out.isNull();
}

// The usual output buffer: Format_ARGB32 when the picture has alpha or a
// transparent colour, else Format_RGB32.
inline bool allocatePicture(std::uint64_t width, std::uint64_t height, bool hasAlpha, QImage& out)
{
    return allocatePicture(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, out);
}

} // namespace imaging
