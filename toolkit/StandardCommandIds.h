#pragma once

#include <cstdint>

// The toolkit's own command and window ids: Exit, the control bars' range
// (each bar's id is also the command that shows or hides it), the menu bar
// and the first client pane.
namespace cmd {

inline constexpr std::uint16_t AppExit = 57665;
inline constexpr std::uint16_t FirstControlBar = 59392;
inline constexpr std::uint16_t ViewToolbar = 59392;
inline constexpr std::uint16_t ViewStatusBar = 59393;
inline constexpr std::uint16_t MenuBarId = 59480;
inline constexpr std::uint16_t LastControlBar = 59647;
inline constexpr std::uint16_t FirstPane = 59648;

} // namespace cmd
