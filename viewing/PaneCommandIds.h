#pragma once

#include <cstdint>

// The command whose state the image pane keeps besides the zooms: Close.
namespace cmd {

inline constexpr std::uint16_t FileClose = 57602;

} // namespace cmd
