#include "toolkit/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One axis of a rectangle, the end exclusive.
struct Span {
    std::int64_t begin;
    std::int64_t end;

    std::int64_t length() const { return end - begin; }
    bool holds(Span inner) const { return begin <= inner.begin && inner.end <= end; }
};

Span horizontal(const QRect& r) { return {r.left(), std::int64_t{r.right()} + 1}; }
Span vertical(const QRect& r) { return {r.top(), std::int64_t{r.bottom()} + 1}; }

std::int64_t overlap(Span a, Span b) { return std::max<std::int64_t>(0, std::min(a.end, b.end) - std::max(a.begin, b.begin)); }
std::int64_t gap(Span a, Span b) { return std::max<std::int64_t>({0, b.begin - a.end, a.begin - b.end}); }

// A rectangle in 64 bits: a stored one may be wider than an int can count.
struct Box {
    Span x;
    Span y;
};

Box boxOf(const QRect& r) { return {horizontal(r), vertical(r)}; }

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

Nearness nearness(const Box& window, const Box& area)
{
    // Each overlap is at most a screen's extent, so the product fits.
    return {overlap(window.x, area.x) * overlap(window.y, area.y), gap(window.x, area.x) + gap(window.y, area.y)};
}

// The window's span shrunk to the area's length and moved inside it.
Span fitted(Span window, Span area)
{
    const std::int64_t length = std::min(window.length(), area.length());
    const std::int64_t begin = std::clamp(window.begin, area.begin, area.end - length);
    return {begin, begin + length};
}

QList<Box> usableAreas(const QList<QRect>& areas)
{
    QList<Box> boxes;
    for (const QRect& area : areas) {
        if (!area.isEmpty())
            boxes.append(boxOf(area));
    }
    return boxes;
}

// Room for the title's buttons and a place to grab it beside them.
constexpr std::int64_t kGrabWidth = 100;

// Whether the rows `rows` are covered, from top to bottom, by the areas
// whose columns take in all of `columns`.
bool rowsCovered(Span columns, Span rows, const QList<Box>& areas)
{
    std::vector<Span> covering;
    for (const Box& area : areas) {
        if (area.x.holds(columns))
            covering.push_back(area.y);
    }
    std::sort(covering.begin(), covering.end(), [](Span a, Span b) { return a.begin < b.begin; });
    std::int64_t reached = rows.begin;
    for (const Span& span : covering) {
        if (span.begin > reached)
            break;
        reached = std::max(reached, span.end);
    }
    return reached >= rows.end;
}

// Whether a piece of `band`, all its rows tall and kGrabWidth wide (or the
// band's width when narrower), lies on the union of the areas. The columns
// are cut where an area begins or ends, so within each piece the same
// areas cover the band.
bool bandReachable(const Box& band, const QList<Box>& areas)
{
    std::vector<std::int64_t> cuts = {band.x.begin, band.x.end};
    for (const Box& area : areas) {
        for (const std::int64_t edge : {area.x.begin, area.x.end}) {
            if (edge > band.x.begin && edge < band.x.end)
                cuts.push_back(edge);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const std::int64_t needed = std::min(kGrabWidth, band.x.length());
    std::int64_t run = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const Span piece{cuts[i], cuts[i + 1]};
        run = rowsCovered(piece, band.y, areas) ? run + piece.length() : 0;
        if (run >= needed)
            return true;
    }
    return false;
}

// No larger than the bounds of all the areas together.
bool fitsDesktop(const Box& window, const QList<Box>& areas)
{
    Box desktop = areas.first();
    for (const Box& area : areas) {
        desktop.x = {std::min(desktop.x.begin, area.x.begin), std::max(desktop.x.end, area.x.end)};
        desktop.y = {std::min(desktop.y.begin, area.y.begin), std::max(desktop.y.end, area.y.end)};
    }
    return window.x.length() <= desktop.x.length() && window.y.length() <= desktop.y.length();
}

QRect toRect(const Box& box)
{
    // Only called inside an area, so every value fits in an int again.
    return QRect(static_cast<int>(box.x.begin), static_cast<int>(box.y.begin), static_cast<int>(box.x.length()),
                 static_cast<int>(box.y.length()));
}

// The window onto the nearest area that can hold it whole, after shrinking
// it to the largest area when it is larger: the area it overlaps most, or
// without any overlap the one closest to it.
QRect moveOntoNearestArea(Box box, const QList<Box>& areas)
{
    const Box* largest = &areas.first();
    for (const Box& area : areas) {
        if (area.x.length() * area.y.length() > largest->x.length() * largest->y.length())
            largest = &area;
    }
    if (box.x.length() > largest->x.length() || box.y.length() > largest->y.length()) {
        box.x.end = box.x.begin + std::min(box.x.length(), largest->x.length());
        box.y.end = box.y.begin + std::min(box.y.length(), largest->y.length());
    }
    // The largest area holds the window now, so there is always a nearest.
    const Box* nearest = nullptr;
    for (const Box& area : areas) {
        if (area.x.length() < box.x.length() || area.y.length() < box.y.length())
            continue;
        if (!nearest || nearness(box, area) > nearness(box, *nearest))
            nearest = &area;
    }
    return toRect({fitted(box.x, nearest->x), fitted(box.y, nearest->y)});
}

} // namespace

QRect PlaceWithinReach(const QRect& window, int titleHeight, const QList<QRect>& areaRects)
{
    const QList<Box> areas = usableAreas(areaRects);
    if (areas.isEmpty())
        return window;
    const Box box = boxOf(window);
    const std::int64_t titleRows = std::max<std::int64_t>(1, std::min<std::int64_t>(titleHeight, box.y.length()));
    const Box titleBand{box.x, {box.y.begin, box.y.begin + titleRows}};
    if (fitsDesktop(box, areas) && bandReachable(titleBand, areas))
        return window;
    return moveOntoNearestArea(box, areas);
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

namespace {

// Waits for the frame: the window manager adds it after the window shows.
class FrameKeeper final : public QObject {
public:
    explicit FrameKeeper(QWidget& window)
        : QObject(&window)
        , m_window(window)
    {
        window.installEventFilter(this);
        // The frame may come without the window moving at all: look again
        // for a while, then give up on a window manager that adds none.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (++m_polls > kMaxPolls)
                finish();
            else
                check();
        });
        m_poll.start(100);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == &m_window
            && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Paint
                || type == QEvent::WindowActivate))
            check();
        return false;
    }

private:
    void check()
    {
        if (m_done || !m_window.isVisible())
            return;
        if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            finish();
            return;
        }
        const QRect frame = m_window.frameGeometry();
        const QRect client = m_window.geometry();
        if (frame == client)
            return; // not framed yet
        const QRect placed = PlaceWithinReach(frame, client.top() - frame.top(), AvailableScreenAreas());
        if (placed != frame) {
            m_window.resize(client.size() - (frame.size() - placed.size()));
            m_window.move(placed.topLeft()); // a window's move places its frame
        }
        finish();
    }

    void finish()
    {
        m_done = true;
        m_poll.stop();
        m_window.removeEventFilter(this);
        deleteLater();
    }

    static constexpr int kMaxPolls = 30;

    QWidget& m_window;
    QTimer m_poll;
    int m_polls = 0;
    bool m_done = false;
};

} // namespace

void KeepFrameWithinReach(QWidget& window)
{
    new FrameKeeper(window);
}
