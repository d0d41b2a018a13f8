#include "toolkit/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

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
        const QRect fitted = FitOntoNearestArea(frame, AvailableScreenAreas());
        if (fitted != frame) {
            m_window.resize(client.size() - (frame.size() - fitted.size()));
            m_window.move(fitted.topLeft()); // a window's move places its frame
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

void KeepFrameOnScreen(QWidget& window)
{
    new FrameKeeper(window);
}
