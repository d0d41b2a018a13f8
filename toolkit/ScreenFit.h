#pragma once

#include <QList>
#include <QRect>

// A window rectangle moved onto the nearest of the screens' available
// areas and shrunk to fit it, so a stored place from a monitor that is gone,
// or a size no screen can hold, still opens whole. The area it overlaps
// most is the nearest; without any overlap, the one closest to it. Works in
// 64-bit arithmetic, so any rectangle a stored record can hold is safe.
// With no areas the rectangle is answered as it is.
QRect FitOntoNearestArea(const QRect& window, const QList<QRect>& areas);

class QWidget;

// The available area of every screen: without panels and docks.
QList<QRect> AvailableScreenAreas();

// Once the window manager has put its frame around `window`, moves and
// shrinks the window so the whole frame, title bar included, lies on the
// nearest screen's available area; a frame already there is left alone.
// Before showing, only the window's own rectangle can be fitted.
void KeepFrameOnScreen(QWidget& window);
