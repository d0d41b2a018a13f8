#pragma once

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace imaging {

// The conversion between two RGB profiles of the matrix and curves kind
// (Adobe RGB, Display P3, sRGB, nearly every display), done in our own loop:
// a table per input channel to linear light, one 3 x 3 matrix, and a table
// per output channel back to samples. Little CMS's general transform does
// the same work at about half the speed.
class MatrixShaper {
public:
    // Nothing when either profile is not of that kind.
    static std::optional<MatrixShaper> between(cmsHPROFILE source, cmsHPROFILE display);

    // Converts count pixels of four bytes in place; red is at redOffset (0
    // or 2), blue at the other end, green at 1, and the fourth byte stays.
    void convert(std::uint8_t* pixels, std::size_t count, int redOffset) const;

private:
    // The output tables are indexed by the bits of linear light as a float
    // from 2^-24 to 1, ten bits of fraction each: steps of 1/1024 of the
    // value, fine enough at the dark end where curves are steepest, with no
    // arithmetic to find the entry.
    static constexpr std::int32_t kDarkestBits = 0x33800000;  // 2^-24
    static constexpr std::int32_t kOneBits = 0x3F800000;      // 1.0
    static constexpr int kDroppedBits = 13;
    static constexpr std::size_t kEncodeSteps = ((kOneBits - kDarkestBits) >> kDroppedBits) + 1;

    static std::size_t encodeIndex(float linear);

    template <int RedOffset>
    void convertIn(std::uint8_t* pixels, std::size_t count) const;

    std::array<std::array<float, 256>, 3> m_toLinear{};
    std::array<float, 9> m_matrix{};
    std::array<std::array<std::uint8_t, kEncodeSteps>, 3> m_toSamples{};
};

} // namespace imaging
