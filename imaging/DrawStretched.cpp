#include "imaging/DrawStretched.h"

#include "imaging/RowBands.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <optional>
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

// Where resampled rows go: the first pixel of the first row, the distance
// between rows, and the alpha bits every pixel written there must carry.
struct RowTarget {
    uchar* first;
    qsizetype stride;
    std::uint32_t alphaBits;
};

// One row of the picture sampled at the given columns. When the picture
// row sampled next is not the one that follows (below 100 %), it is
// fetched into the cache meanwhile: the processor foresees reads along a
// row, not a jump of several rows. Pixels go four at a time, fetching
// under the first and the last of them: down to 12.5 % that reaches every
// cache line the next row will read, and fetching under each pixel costs
// more than it brings.
void sampleRow(std::uint32_t* out, const std::uint32_t* source, const std::uint32_t* next, const std::vector<int>& columns,
               std::uint32_t alphaBits)
{
    const int* column = columns.data();
    const std::size_t count = columns.size();
    std::size_t x = 0;
    for (; next && x + 4 <= count; x += 4) {
        __builtin_prefetch(next + column[x]);
        __builtin_prefetch(next + column[x + 3]);
        out[x] = source[column[x]] | alphaBits;
        out[x + 1] = source[column[x + 1]] | alphaBits;
        out[x + 2] = source[column[x + 2]] | alphaBits;
        out[x + 3] = source[column[x + 3]] | alphaBits;
    }
    for (; x < count; ++x)
        out[x] = source[column[x]] | alphaBits;
}

// The sampling of one paint: which picture column and row each pixel of
// the visible part shows, and where its rows go.
struct Sampling {
    const RowTarget& out;
    const QImage& picture;
    std::vector<int> columns;
    std::vector<int> rows;
    bool actualWidth;
};

// Rows [begin, end) of the visible part. Each run of rows that sample the
// same picture row (every row but one in each run above 100 %) is sampled
// once and copied.
void resampleRows(const Sampling& sampling, std::size_t begin, std::size_t end)
{
    const RowTarget& out = sampling.out;
    const std::vector<int>& rows = sampling.rows;
    const std::size_t rowBytes = sampling.columns.size() * sizeof(std::uint32_t);
    const auto pictureRow = [&sampling](int row) {
        return reinterpret_cast<const std::uint32_t*>(sampling.picture.constScanLine(row));
    };
    for (std::size_t y = begin; y < end;) {
        std::size_t runEnd = y + 1;
        while (runEnd < end && rows[runEnd] == rows[y])
            ++runEnd;
        uchar* first = out.first + static_cast<qsizetype>(y) * out.stride;
        const std::uint32_t* source = pictureRow(rows[y]);
        if (sampling.actualWidth)
            std::memcpy(first, source + sampling.columns.front(), rowBytes);
        else
            sampleRow(reinterpret_cast<std::uint32_t*>(first), source,
                      runEnd < end && rows[runEnd] > rows[y] + 1 ? pictureRow(rows[runEnd]) : nullptr, sampling.columns,
                      out.alphaBits);
        for (std::size_t copy = y + 1; copy < runEnd; ++copy)
            std::memcpy(out.first + static_cast<qsizetype>(copy) * out.stride, first, rowBytes);
        y = runEnd;
    }
}

// Nearest-pixel copy of the visible part only, so the cost follows the
// window, not the picture. A large part is split into bands of rows shared
// between cores: far below 100 % every sampled picture row is read whole
// from memory, more than one core can fetch, so a row's work is the wider
// of what it writes and what it reads.
void resampleInto(const RowTarget& out, const QImage& picture, const Placement& place, const QRect& visible)
{
    const Sampling sampling{out, picture,
                            nearestIndices(place.left, place.width, picture.width(), visible.left(), visible.width()),
                            nearestIndices(place.top, place.height, picture.height(), visible.top(), visible.height()),
                            place.width == picture.width() && out.alphaBits == 0};
    const int rowWork = std::max(visible.width(), sampling.columns.back() - sampling.columns.front() + 1);
    forEachRowBand(rowWork, visible.height(), [&sampling](int first, int count) {
        resampleRows(sampling, static_cast<std::size_t>(first), static_cast<std::size_t>(first + count));
    });
}

// Alpha bits an opaque 0xffRRGGBB pixel needs in a raster image's format;
// nothing for formats it cannot be written into as it is.
std::optional<std::uint32_t> opaqueAlphaBits(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return 0u;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return 0xFF000000u;
    default:
        return std::nullopt;
    }
}

// The raster image under the painter, when the visible part of an opaque
// picture can be resampled straight into it instead of into a buffer that
// is then copied: untransformed but for whole-pixel offsets, at full
// opacity, and every pixel written inside the device, the painter's clip
// and the system clip (a widget's paint must not touch its neighbours).
std::optional<RowTarget> directTarget(QPainter& target, const QImage& picture, const QRect& visible)
{
    QPaintEngine* engine = target.paintEngine();
    if (picture.format() != QImage::Format_RGB32 || target.opacity() < 1.0 || !engine ||
        engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const std::optional<std::uint32_t> alphaBits = opaqueAlphaBits(image->format());
    const QTransform toDevice = target.deviceTransform();
    const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
    if (!alphaBits || !image->isDetached() || toDevice.type() > QTransform::TxTranslate ||
        QPointF(offset) != QPointF(toDevice.dx(), toDevice.dy()))
        return std::nullopt;
    const QRect onDevice = visible.translated(offset);
    const QRegion systemClip = engine->systemClip();
    if (!image->rect().contains(onDevice) || (!systemClip.isEmpty() && !(QRegion(onDevice) - systemClip).isEmpty()) ||
        (target.hasClipping() && !(QRegion(visible) - target.clipRegion()).isEmpty()))
        return std::nullopt;
    // The painter's raster engine writes into these same bytes: the image
    // is its own (detached) and writable while the painter is active.
    auto* first = const_cast<uchar*>(image->constScanLine(onDevice.y())) + onDevice.x() * sizeof(std::uint32_t);
    return RowTarget{first, image->bytesPerLine(), *alphaBits};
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

// The visible part resampled into the scratch buffer, for targets that
// need the painter to compose it.
const QImage* resampleVisible(const QImage& picture, const Placement& place, const QRect& visible)
{
    QImage& part = scratchPicture(visible.size(), picture.format());
    if (part.isNull())
        return nullptr;
    resampleInto(RowTarget{part.bits(), part.bytesPerLine(), 0}, picture, place, visible);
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
    if (const std::optional<RowTarget> direct = directTarget(target, picture, visible)) {
        resampleInto(*direct, picture, place, visible);
        return 1;
    }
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
