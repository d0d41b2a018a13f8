#pragma once

#include <cstdint>

// The 16-bit command ids shared by the menu bar, the toolbar and the update handlers.
namespace cmd {

inline constexpr std::uint16_t FileOpen = 57601;
inline constexpr std::uint16_t FileClose = 57602;
inline constexpr std::uint16_t NextImage = 32785;
inline constexpr std::uint16_t PreviousImage = 32786;
inline constexpr std::uint16_t AppExit = 57665;

inline constexpr std::uint16_t ViewToolbar = 59392;
inline constexpr std::uint16_t ViewStatusBar = 59393;
inline constexpr std::uint16_t FirstControlBar = 59392;
inline constexpr std::uint16_t LastControlBar = 59647;
inline constexpr std::uint16_t MenuBarId = 59480;
inline constexpr std::uint16_t FirstPane = 59648;

inline constexpr std::uint16_t Zoom10 = 32789;
inline constexpr std::uint16_t Zoom12 = 32809;
inline constexpr std::uint16_t Zoom16 = 32810;
inline constexpr std::uint16_t Zoom25 = 32790;
inline constexpr std::uint16_t Zoom33 = 32811;
inline constexpr std::uint16_t Zoom50 = 32791;
inline constexpr std::uint16_t Zoom66 = 32812;
inline constexpr std::uint16_t Zoom100 = 32788;
inline constexpr std::uint16_t Zoom200 = 32792;
inline constexpr std::uint16_t Zoom300 = 32793;
inline constexpr std::uint16_t Zoom400 = 32794;
inline constexpr std::uint16_t Zoom500 = 32795;
inline constexpr std::uint16_t Zoom600 = 32796;
inline constexpr std::uint16_t Zoom700 = 32797;
inline constexpr std::uint16_t Zoom800 = 32798;
inline constexpr std::uint16_t Zoom1000 = 32800;
inline constexpr std::uint16_t FitToWindow = 32787;
inline constexpr std::uint16_t ActualPixels = 32814;

inline constexpr std::uint16_t HelpOnline = 32774;
inline constexpr std::uint16_t WebHome = 32807;
inline constexpr std::uint16_t WebForums = 32815;
inline constexpr std::uint16_t AppAbout = 32773;

} // namespace cmd
