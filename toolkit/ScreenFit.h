#pragma once

#include <QList>
#include <QRect>

// Where a window's stored rectangle comes back, given the available areas
// of the screens (without panels and docks). The user's place is kept,
// across monitors too, as long as the user can reach the window: it is no
// larger than the whole desktop, and a band of its title bar, the title's
// height tall and wide enough to grab, lies on the screens. Otherwise the
// window goes onto the nearest area that can hold it whole, shrunk only
// when it is larger than the largest area: so a place on a monitor that is
// gone, or a size no screen has, still opens whole. The title bar is the
// top `titleHeight` rows of `window`. Works in 64-bit arithmetic, so any
// rectangle a stored record can hold is safe. With no areas the rectangle
// is answered as it is.
QRect PlaceWithinReach(const QRect& window, int titleHeight, const QList<QRect>& areas);

// Before the window manager frames a window its title bar's height is not
// known: the window's own top rows stand in for the title.
constexpr int kTitleHeightBeforeFraming = 24;

class QWidget;

// The available area of every screen: without panels and docks.
QList<QRect> AvailableScreenAreas();

// Once the window manager has put its frame around `window`, places the
// frame, title bar included, by PlaceWithinReach; a frame within reach is
// left alone. Before showing, only the window's own rectangle can be placed.
void KeepFrameWithinReach(QWidget& window);
