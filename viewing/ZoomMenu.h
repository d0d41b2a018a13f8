#pragma once

#include <array>
#include <memory>

class QMenu;
class QWidget;

// The view's own right-click zoom menu. Each action carries its command id
// as data.
namespace zoommenu {

inline constexpr int FirstZoomId = 1101; // 1101..1116, one per percentage
inline constexpr int FitToWindowId = 1117;
inline constexpr int ActualPixelsId = 1118;

inline constexpr std::array<int, 16> Percentages = {10, 12, 16, 25, 33, 50, 66, 100,
                                                    200, 300, 400, 500, 600, 700, 800, 1000};

// The percentage a fixed-zoom id stands for, or 0 for the fit command and
// ids outside the menu.
int PercentForId(int id);

// "Zoom" with the sixteen percentages, then "Fit to window" and "Actual
// Pixels", each checked from the current zoom and fit-to-window flag.
std::unique_ptr<QMenu> BuildZoomContextMenu(int zoom, bool fitToWindow, QWidget* owner);

} // namespace zoommenu
