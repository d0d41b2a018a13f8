#pragma once

#include <memory>

class QMenu;
class QWidget;

// The view's own right-click zoom menu, built from the zoom table. Each
// action carries its command id as data.
namespace zoommenu {

// The percentage a fixed-zoom id of this menu stands for, or 0 for the fit
// command and ids outside the menu.
int PercentForId(int id);

// "Zoom" with the sixteen percentages, then "Fit to window" and "Actual
// Pixels". Only the items that apply carry a mark, as in the View menu.
std::unique_ptr<QMenu> BuildZoomContextMenu(int zoom, bool fitToWindow, QWidget* owner);

} // namespace zoommenu
