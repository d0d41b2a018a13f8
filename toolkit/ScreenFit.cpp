#include "toolkit/ScreenFit.h"

#include <algorithm>
#include <cstdint>

namespace {

// One axis of a rectangle, the end exclusive.
struct Span {
    std::int64_t begin;
    std::int64_t end;

    std::int64_t length() const { return end - begin; }
};

Span horizontal(const QRect& r) { return {r.left(), std::int64_t{r.right()} + 1}; }
Span vertical(const QRect& r) { return {r.top(), std::int64_t{r.bottom()} + 1}; }

std::int64_t overlap(Span a, Span b) { return std::max<std::int64_t>(0, std::min(a.end, b.end) - std::max(a.begin, b.begin)); }
std::int64_t gap(Span a, Span b) { return std::max<std::int64_t>({0, b.begin - a.end, a.begin - b.end}); }

// Larger is nearer: a shared area counts first, then a smaller distance.
struct Nearness {
    std::int64_t sharedArea;
    std::int64_t distance;

    bool operator>(const Nearness& other) const
    {
        if (sharedArea != other.sharedArea)
            return sharedArea > other.sharedArea;
        return distance < other.distance;
    }
};

Nearness nearness(const QRect& window, const QRect& area)
{
    const Span wx = horizontal(window), wy = vertical(window);
    const Span ax = horizontal(area), ay = vertical(area);
    // Each overlap is at most a screen's extent, so the product fits.
    return {overlap(wx, ax) * overlap(wy, ay), gap(wx, ax) + gap(wy, ay)};
}

// The window's span shrunk to the area's length and moved inside it.
Span fitted(Span window, Span area)
{
    const std::int64_t length = std::min(window.length(), area.length());
    const std::int64_t begin = std::clamp(window.begin, area.begin, area.end - length);
    return {begin, begin + length};
}

} // namespace

QRect FitOntoNearestArea(const QRect& window, const QList<QRect>& areas)
{
    const QRect* nearest = nullptr;
    for (const QRect& area : areas) {
        if (area.isEmpty())
            continue;
        if (!nearest || nearness(window, area) > nearness(window, *nearest))
            nearest = &area;
    }
    if (!nearest)
        return window;
    const Span x = fitted(horizontal(window), horizontal(*nearest));
    const Span y = fitted(vertical(window), vertical(*nearest));
    // Inside an area, so every value fits in an int again.
    return QRect(static_cast<int>(x.begin), static_cast<int>(y.begin), static_cast<int>(x.length()),
                 static_cast<int>(y.length()));
}
