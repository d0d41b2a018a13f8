#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

// Real profiles, press profiles with large tables included, stay far below
// this; anything larger is refused before Little CMS sees it.
inline constexpr std::size_t kMaxProfileBytes = 8 * 1024 * 1024;

// What a file says about the colours of its samples: nothing (sRGB is
// assumed, as on the web), sRGB by name, or a profile of its own.
struct ColourProfile {
    enum class Kind { Unstated, Srgb, Icc };

    Kind kind = Kind::Unstated;
    std::vector<std::uint8_t> icc;

    static ColourProfile srgb() { return {Kind::Srgb, {}}; }
    // An embedded ICC profile. One shorter than its header, longer than
    // kMaxProfileBytes, or whose header claims more bytes than the file
    // holds counts as unstated: the picture then shows as sRGB.
    static ColourProfile fromIcc(std::span<const std::uint8_t> bytes);
};

// CIE 1931 xy chromaticity.
struct Chromaticity {
    double x = 0;
    double y = 0;
};

struct RgbChromaticities {
    Chromaticity white;
    Chromaticity red;
    Chromaticity green;
    Chromaticity blue;
};

// The profile of an RGB space given by its white point, its primaries and,
// per channel, the exponent that turns samples into linear light: PNG's
// cHRM and gAMA, BMP's calibrated RGB. Values no real space has (a
// chromaticity outside the unit square or on its edge, an exponent outside
// 0.1 to 10) give an unstated profile.
ColourProfile rgbProfileFromPrimaries(const RgbChromaticities& space, const std::array<double, 3>& exponents);

} // namespace imaging
