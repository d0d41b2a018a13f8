#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

// Maps a sample in 0..maxValue to 0..255, rounding to nearest; values above
// maxValue count as maxValue.
inline std::uint8_t scaleTo8(std::uint32_t value, std::uint32_t maxValue)
{
    if (maxValue == 0)
        return 0;
    if (value >= maxValue)
        return 255;
    return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + maxValue / 2) / maxValue);
}

// The same mapping as a table indexed by sample, for per-pixel loops.
inline std::vector<std::uint8_t> scaleTable(std::uint32_t maxValue)
{
    std::vector<std::uint8_t> table(std::size_t{maxValue} + 1);
    for (std::uint32_t v = 0; v <= maxValue; ++v)
        table[v] = scaleTo8(v, maxValue);
    return table;
}

} // namespace imaging
