#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

// The orientation value (1 to 8) of an APP1 "Exif" segment's first image
// directory, or 1 when the segment holds none or is malformed; nullopt for an
// APP1 segment that is not Exif (XMP, for one).
std::optional<int> exifOrientation(std::span<const std::uint8_t> segment);

} // namespace imaging
