#pragma once

#include <cstdint>

// How a window is to be shown, by the numbers the placement record and the
// web page launcher carry.
inline constexpr std::uint32_t SW_SHOWNORMAL = 1;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::uint32_t SW_SHOW = 5;
inline constexpr std::uint32_t SW_SHOWDEFAULT = 10;
