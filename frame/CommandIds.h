#pragma once

#include "toolkit/StandardCommandIds.h"
#include "viewing/PaneCommandIds.h"
#include "viewing/ZoomTable.h"

#include <cstdint>

// The frame's own 16-bit command ids. The toolkit's (Exit, the bars), the
// pane's (Close) and the zoom table's live with the layers that use them.
namespace cmd {

inline constexpr std::uint16_t FileOpen = 57601;
inline constexpr std::uint16_t NextImage = 32785;
inline constexpr std::uint16_t PreviousImage = 32786;

inline constexpr std::uint16_t HelpOnline = 32774;
inline constexpr std::uint16_t WebHome = 32807;
inline constexpr std::uint16_t WebForums = 32815;
inline constexpr std::uint16_t AppAbout = 32773;

} // namespace cmd
