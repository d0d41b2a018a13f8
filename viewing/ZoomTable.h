#pragma once

#include <array>
#include <cstdint>

// The sixteen fixed zooms, in menu order, with the View menu's command id
// and text for each: the View menu, its handlers and the view's own
// right-click menu all read this one table.
namespace zoom {

struct MenuZoom {
    std::uint16_t id;
    const char* text;
    int percent;
};

inline constexpr std::array<MenuZoom, 16> MenuZooms = {{
    {32789, "10%", 10},
    {32809, "12%", 12},
    {32810, "16%", 16},
    {32790, "25%", 25},
    {32811, "33%", 33},
    {32791, "50%", 50},
    {32812, "66%", 66},
    {32788, "100%", 100},
    {32792, "200%", 200},
    {32793, "300%", 300},
    {32794, "400%", 400},
    {32795, "500%", 500},
    {32796, "600%", 600},
    {32797, "700%", 700},
    {32798, "800%", 800},
    {32800, "1000%", 1000},
}};

// The View menu's other two zoom items; Actual Pixels is 100 %.
inline constexpr std::uint16_t FitToWindowId = 32787;
inline constexpr std::uint16_t ActualPixelsId = 32814;

// The right-click menu numbers the same zooms from 1101 in the same order,
// then Fit to window and Actual Pixels.
inline constexpr int FirstContextId = 1101;
inline constexpr int ContextFitToWindowId = 1117;
inline constexpr int ContextActualPixelsId = 1118;

} // namespace zoom
