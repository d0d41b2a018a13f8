#pragma once

#include "imaging/LargeBuffer.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>

// Every size read from a file goes through these before anything is allocated.
namespace imaging {

// 2^30 pixels (4 GiB decoded) lets a 30000 x 20000 panorama open and
// refuses absurd headers before any allocation. Fuzzing builds lower it to
// stay inside the fuzzer's memory limit.
#ifdef LUMORA_MAX_DECODED_PIXELS
inline constexpr std::uint64_t kMaxDecodedPixels = LUMORA_MAX_DECODED_PIXELS;
#else
inline constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 30;
#endif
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

// True when a picture of this size may be decoded at all.
inline bool pictureSizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
        && width * height <= kMaxDecodedPixels;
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
