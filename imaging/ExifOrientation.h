#pragma once

#include <cstdint>
#include <span>

namespace imaging {

// The orientation value (1 to 8) of an APP1 "Exif" segment's first image
// directory, or 1 when the segment holds none or is malformed.
int exifOrientation(std::span<const std::uint8_t> segment);

} // namespace imaging
