#include "imaging/DrawStretched.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <vector>

namespace imaging {

namespace {

// Source coordinate of each destination pixel along one axis: nearest pixel,
// for the visible destination span [first, first + count) of a picture
// stretched from sourceLength to destLength starting at origin.
std::vector<int> nearestIndices(long long origin, long long destLength, int sourceLength, int first, int count)
{
    std::vector<int> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const long long offset = static_cast<long long>(first) + i - origin;
        const long long source = offset * sourceLength / destLength;
        indices[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp<long long>(source, 0, sourceLength - 1));
    }
    return indices;
}

// The part of the target that can show anything, in the painter's logical
// coordinates: its device rectangle and its own clipping.
QRect paintableArea(const QPainter& target)
{
    QRect area;
    if (const QPaintDevice* device = target.device()) {
        // The world transform alone: the device transform also holds the
        // widget's offset in its window and the pixel ratio, which would cut
        // the area short of a widget that is not at its window's corner.
        bool invertible = false;
        const QTransform toLogical = target.worldTransform().inverted(&invertible);
        if (invertible)
            area = toLogical.mapRect(QRectF(0, 0, device->width(), device->height())).toAlignedRect();
    }
    if (target.hasClipping())
        area &= target.clipBoundingRect().toAlignedRect();
    return area;
}

// A stretched picture's place on the target, kept in 64 bits so that no
// position or size the caller passes can overflow.
struct Placement {
    long long left, top, width, height;
};

// Intersection of the placement with an integer rectangle.
QRect visiblePart(const Placement& place, const QRect& limit)
{
    const long long left = std::max<long long>(place.left, limit.left());
    const long long top = std::max<long long>(place.top, limit.top());
    const long long right = std::min<long long>(place.left + place.width, limit.left() + static_cast<long long>(limit.width()));
    const long long bottom = std::min<long long>(place.top + place.height, limit.top() + static_cast<long long>(limit.height()));
    if (left >= right || top >= bottom)
        return {};
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left), static_cast<int>(bottom - top));
}

// A window-sized buffer for the resampled part, kept between paints: a
// fresh one each paint costs page faults and a first touch of every page.
// Whoever still shares the previous contents keeps them: writing detaches.
QImage& scratchPicture(QSize size, QImage::Format format)
{
    thread_local QImage scratch;
    if (scratch.format() != format || scratch.width() < size.width() || scratch.height() < size.height())
        scratch = QImage(size.expandedTo(scratch.size()), format);
    return scratch;
}

// Nearest-pixel copy of the visible part only, so the cost follows the
// window, not the picture. Rows that sample the same picture row (every
// row but one in each run above 100 %) are copies of the row before.
const QImage* resampleVisible(const QImage& picture, const Placement& place, const QRect& visible)
{
    const std::vector<int> columns = nearestIndices(place.left, place.width, picture.width(), visible.left(), visible.width());
    const std::vector<int> rows = nearestIndices(place.top, place.height, picture.height(), visible.top(), visible.height());
    QImage& part = scratchPicture(visible.size(), picture.format());
    if (part.isNull())
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(visible.width()) * sizeof(std::uint32_t);
    int previous = -1;
    for (int y = 0; y < visible.height(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(part.scanLine(y));
        const int row = rows[static_cast<std::size_t>(y)];
        if (row == previous) {
            std::memcpy(out, part.constScanLine(y - 1), rowBytes);
            continue;
        }
        previous = row;
        const auto* source = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(row));
        const int* column = columns.data();
        for (int x = 0; x < visible.width(); ++x)
            out[x] = source[column[x]];
    }
    return &part;
}

} // namespace

long drawStretched(QPainter& target, const QImage& picture, long x, long y, long width, long height,
                   const QRect& clip)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return 0;
    const Placement place{x, y, width, height};
    const QRect visible = visiblePart(place, clip & paintableArea(target));
    if (visible.isEmpty())
        return 0;
    // At one picture pixel per pixel the visible part is drawn straight from
    // the picture; otherwise only that part is resampled.
    const bool actualSize = place.width == picture.width() && place.height == picture.height();
    const QImage* part = actualSize ? &picture : resampleVisible(picture, place, visible);
    if (!part)
        return 0;
    const QRect source = actualSize ? visible.translated(-static_cast<int>(x), -static_cast<int>(y))
                                    : QRect(QPoint(0, 0), visible.size());
    // Opaque pixels replace what is under them; alpha blends over it.
    target.save();
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
    target.drawImage(visible.topLeft(), *part, source);
    target.restore();
    return 1;
}

} // namespace imaging
