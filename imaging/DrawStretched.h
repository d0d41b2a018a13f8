#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace imaging {

// Draws picture stretched to width x height at (x, y) of the painter's
// logical coordinates, by nearest pixel, limited to clip, the painter's own
// clipping and its device. Only the visible part is resampled, so the cost
// follows the window, not the picture. Opaque pixels replace what is under
// them; alpha blends over it. Returns 0 when nothing was drawn.
long drawStretched(QPainter& target, const QImage& picture, long x, long y, long width, long height,
                   const QRect& clip);

} // namespace imaging
