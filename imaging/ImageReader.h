#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace imaging {

enum class DecodeStatus { Ok, NotThisFormat, Truncated, Corrupt, Unsupported, TooLarge };

using FileBytes = std::span<const std::uint8_t>;

// A reader gets the whole file from its first byte and either fills picture
// (allocated through allocatePicture) or says why not. It never throws.
using ReadFunction = DecodeStatus (*)(FileBytes file, QImage& picture);

struct ImageReader {
    const char* name;
    ReadFunction read;
};

} // namespace imaging
