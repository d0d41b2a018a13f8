/*
 * Scrolls, zooms and centres a piece of content inside a widget, leaving the drawing of the
 * content to a derived class. Zoomed sizes, scroll positions and bar ranges are in device pixels,
 * while widget geometry stays in Qt's logical pixels. Bar actions, keys and the wheel end in
 * ScrollByOffset, which limits the position, matches the bars to it and shifts the drawn pixels.
 * Changes of zoom, content or window size go through RefreshScrollBars, which decides which bars
 * are needed and sets their ranges. Create has to run before such changes reach the bars.
 */
#include "viewing/COXScrollWnd.h"

#include "viewing/CachedScrollBar.h"
#include "viewing/ScrollKeys.h"
#include "viewing/ScrollRequest.h"
#include "viewing/ZoomMath.h"
#include "viewing/ZoomMenu.h"
#include "viewing/ZoomTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Narrows a 64-bit difference of positions by saturating, so an extreme request keeps its
// direction instead of wrapping round.
int clampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The position one request leads to, before the limits are applied.
std::int64_t requestedPosition(ScrollRequest request, int position, int thumb, int line, int page)
{
    switch (request) {
    case ScrollRequest::LineUp:
        return std::int64_t{position} - line;
    case ScrollRequest::LineDown:
        return std::int64_t{position} + line;
    case ScrollRequest::PageUp:
        return std::int64_t{position} - page;
    case ScrollRequest::PageDown:
        return std::int64_t{position} + page;
    case ScrollRequest::ThumbTrack:
        // A drag names its target outright, so the current position plays no part.
        return thumb;
    case ScrollRequest::Top:
        return 0;
    case ScrollRequest::Bottom:
        // Stands for "as far as possible"; ScrollByOffset cuts it down to the bar's maximum.
        return INT_MAX;
    default: // end of dragging, end of scrolling, no request
        return position;
    }
}

// One axis of the fitted zoom: truncated in floating point, at most 1000.
int fitAxis(int available, int content)
{
    // An empty side gives 0, which FitToWindow then raises to the minimum zoom; it also keeps the
    // division away from zero.
    if (content <= 0 || available <= 0)
        return 0;
    // Cutting off the fraction keeps the content inside the window: 800 pixels for 1200 of content
    // give 66.67, so 66, which needs 792. Rounding up to 67 would need 804 and bring a bar.
    const double fit = std::trunc(static_cast<double>(available) * 100.0 / content);
    // Compared as a double before the cast, because a huge ratio would not fit an int.
    return fit > zoom::Maximum ? zoom::Maximum : static_cast<int>(fit);
}

// Translates Qt's slider actions into the view's requests; an unknown action becomes None, which
// leaves the position where it is.
ScrollRequest requestForBarAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollRequest::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollRequest::LineDown;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollRequest::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollRequest::PageDown;
    case QAbstractSlider::SliderToMinimum:
        return ScrollRequest::Top;
    case QAbstractSlider::SliderToMaximum:
        return ScrollRequest::Bottom;
    case QAbstractSlider::SliderMove:
        return ScrollRequest::ThumbTrack;
    default:
        return ScrollRequest::None;
    }
}

QScrollBar* makeBar(Qt::Orientation orientation, QWidget* parent)
{
    auto* bar = new CachedScrollBar(orientation, parent);
    // The bars refuse the focus so that keys stay with the view; eventFilter gives the view the
    // focus when a bar is clicked.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setAccessibleName(orientation == Qt::Horizontal ? QStringLiteral("Horizontal scroll bar")
                                                         : QStringLiteral("Vertical scroll bar"));
    // A right click on a bar opens the view's own zoom menu.
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    // A child hidden explicitly stays hidden when its parent is shown, so no bar appears until
    // showBars asks for it.
    bar->hide();
    return bar;
}

} // namespace

COXScrollWnd::COXScrollWnd(QWidget* parent)
    : QWidget(parent)
    , m_horizontalBar(makeBar(Qt::Horizontal, this))
    , m_verticalBar(makeBar(Qt::Vertical, this))
    , m_corner(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The derived class paints every client pixel; nothing clears them first,
    // and Qt moves drawn pixels only for opaque widgets.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The square between the two bars belongs to neither of them, so this widget fills it with its
    // own background.
    m_corner->setAutoFillBackground(true);
    m_corner->hide();
    for (QScrollBar* bar : {m_horizontalBar, m_verticalBar}) {
        bar->installEventFilter(this);
        const Qt::Orientation orientation = bar->orientation();
        // Listens to the action and not to the value, so the view can work out the step itself and
        // correct the bar before the new value takes effect.
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, orientation](int action) { onBarAction(orientation, action); });
    }
}

COXScrollWnd::~COXScrollWnd() = default;

// Shows the widget first and then runs OnCreate; when that fails, the flag and the visibility are
// taken back, and the application-wide key filter is not installed.
bool COXScrollWnd::Create(QWidget* parent, int id)
{
    if (parent != parentWidget())
        setParent(parent);
    setObjectName(QString::number(id));
    // Set before show(), since a resize event delivered while showing refits the content and
    // refreshes the bars only when this flag is on.
    m_created = true;
    show();
    if (!OnCreate()) {
        m_created = false;
        hide();
        return false;
    }
    // Keys are taken before shortcuts, focus handling and the widgets inside.
    qApp->installEventFilter(this);
    return true;
}

// Sets the brush PaintSurround draws the content's edge with; the result of InitializeView decides
// whether Create succeeds.
bool COXScrollWnd::OnCreate()
{
    m_borderBrush = QBrush(Qt::black);
    return InitializeView();
}

bool COXScrollWnd::InitializeView()
{
    return true;
}

// ---- content, zoom, fitting ------------------------------------------------

void COXScrollWnd::SetContentSize(QSize size, QSize page, QSize line)
{
    m_contentSize = size;
    // Signs are dropped, since the direction comes from the request and a negative step would turn
    // it round.
    m_pageStep = QSize(std::abs(page.width()), std::abs(page.height()));
    m_lineStep = QSize(std::abs(line.width()), std::abs(line.height()));
    // Has to come before the default steps, which are taken from the zoomed size.
    recomputeZoomedSize();
    // A step given as 0 gets a default: a zoomed width of 1000 makes a page of 100 and, from that,
    // a line of 10. SetZoom leaves these steps as they are.
    if (m_pageStep.width() == 0)
        m_pageStep.setWidth(m_zoomedSize.width() / 10);
    if (m_pageStep.height() == 0)
        m_pageStep.setHeight(m_zoomedSize.height() / 10);
    if (m_lineStep.width() == 0)
        m_lineStep.setWidth(m_pageStep.width() / 10);
    if (m_lineStep.height() == 0)
        m_lineStep.setHeight(m_pageStep.height() / 10);
    if (m_created)
        RefreshScrollBars();
}

// Keeps m_zoomedSize in step with the content size and the zoom; it has to run after either
// changes and before ranges or positions are computed. Negative extents count by their magnitude.
void COXScrollWnd::recomputeZoomedSize()
{
    const QSize zoomed = zoom::ToWindow(m_contentSize, m_zoom);
    m_zoomedSize = QSize(std::abs(zoomed.width()), std::abs(zoomed.height()));
}

// Changes the zoom while holding the anchor point in place, and returns the previous percentage.
// The point is carried in content coordinates, which mean the same before and after the change.
int COXScrollWnd::SetZoom(int percent, Anchor anchor)
{
    // One repaint at the end, never at an intermediate position.
    const bool wasUpdating = updatesEnabled();
    setUpdatesEnabled(false);
    const int previous = m_zoom;
    if (anchor == Anchor::None)
        anchor = m_defaultAnchor;
    // Must be read before m_zoom changes, because the conversion to content coordinates uses the
    // old zoom.
    const QPoint point = GetAnchorPoint(anchor);
    m_zoom = zoom::Clamp(percent);
    if (m_zoom != previous) {
        recomputeZoomedSize();
        if (m_created) {
            // The position comes first; RefreshScrollBars then limits it to the new range and sets
            // the bars. With updates off, scrollWindowPixels moves nothing, and the update below
            // redraws the whole view.
            ScrollToAnchorPoint(point, anchor);
            RefreshScrollBars();
        }
    }
    // Puts back the caller's own setting, so a caller that had switched updates off keeps them
    // off.
    setUpdatesEnabled(wasUpdating);
    update();
    // Sent last, so listeners find the zoom, the position and the bars already settled.
    if (m_zoom != previous)
        emit zoomChanged(m_zoom);
    return previous;
}

// Takes the smaller of the two axes, so both sides fit: content of 1600 x 900 in a window of 800 x
// 600 gives 50 and 66, hence 50. It measures the window without bars, as fitted content needs
// none; where the minimum zoom applies, the content may still be larger.
int COXScrollWnd::FitToWindow()
{
    const QSize available = GetFullClientSize();
    const int horizontal = fitAxis(available.width(), m_contentSize.width());
    const int vertical = fitAxis(available.height(), m_contentSize.height());
    return SetZoom(std::max(std::min(horizontal, vertical), zoom::Minimum), Anchor::None);
}

// Before Create the wish is merely recorded, and followClientSize acts on it at a later resize.
// Switching it off keeps the current zoom.
void COXScrollWnd::SetFitMode(bool on)
{
    m_fitToWindow = on;
    if (on && m_created)
        FitToWindow();
}

// None is refused because SetZoom replaces None with this very value.
void COXScrollWnd::SetDefaultAnchor(Anchor anchor)
{
    if (anchor != Anchor::None)
        m_defaultAnchor = anchor;
}

// No position needs recomputing, as GetContentOrigin reads the flag at every call; a repaint is
// enough.
void COXScrollWnd::SetContentAlignment(bool centre)
{
    m_centring = centre;
    if (m_created)
        repaint();
}

// ---- geometry ---------------------------------------------------------------

int COXScrollWnd::toDevice(int logical) const
{
    return qRound(logical * devicePixelRatioF());
}

QSize COXScrollWnd::toDevice(QSize logical) const
{
    return {toDevice(logical.width()), toDevice(logical.height())};
}

// Widens to whole device pixels, so partly covered ones are included: at a ratio of 1.5, x 1 and
// width 1 span 1.5 to 3, which becomes x 1 and width 2.
QRect COXScrollWnd::ToWindowPixels(const QRect& logical) const
{
    const qreal ratio = devicePixelRatioF();
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio, logical.height() * ratio)
        .toAlignedRect();
}

int COXScrollWnd::barExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_verticalBar);
}

QSize COXScrollWnd::GetScrollBarThickness() const
{
    const int extent = toDevice(barExtent());
    return {extent, extent};
}

// Goes by the shown flags and not by the bar widgets, so showBars has to set the flags before
// anyone asks. A window thinner than a bar gives 0, not a negative size.
QRect COXScrollWnd::ClientRectLogical() const
{
    const int extent = barExtent();
    QRect client = rect();
    if (m_verticalShown)
        client.setWidth(std::max(0, client.width() - extent));
    if (m_horizontalShown)
        client.setHeight(std::max(0, client.height() - extent));
    return client;
}

// The client's device pixels are those of its logical rectangle, so that
// both always name the same area, also at fractional scales.
QSize COXScrollWnd::GetClientSize() const
{
    return toDevice(ClientRectLogical().size());
}

QSize COXScrollWnd::GetFullClientSize() const
{
    return toDevice(size());
}

QPoint COXScrollWnd::GetContentOrigin() const
{
    // Each axis is decided alone. A zoomed width of 300 in a client of 800 starts at 250 when
    // centred; a wider content at scroll position 120 starts at -120.
    QPoint origin = -m_scrollPosition;
    if (m_centring) {
        const QSize client = GetClientSize();
        if (m_zoomedSize.width() < client.width())
            origin.setX((client.width() - m_zoomedSize.width()) / 2);
        if (m_zoomedSize.height() < client.height())
            origin.setY((client.height() - m_zoomedSize.height()) / 2);
    }
    return origin;
}

// ---- anchors and positions --------------------------------------------------

QPoint COXScrollWnd::GetAnchorPoint(Anchor anchor) const
{
    // Without Centre the anchor is the client's top left corner. For Centre, an axis with a bar
    // takes the middle of what is visible, one without a bar the middle of the content.
    QPoint point = m_scrollPosition;
    if (anchor == Anchor::Centre) {
        const QSize client = GetClientSize();
        if (m_verticalShown)
            point.ry() += client.height() / 2;
        else
            point.setY(m_zoomedSize.height() / 2);
        if (m_horizontalShown)
            point.rx() += client.width() / 2;
        else
            point.setX(m_zoomedSize.width() / 2);
    }
    return zoom::ToContent(point, m_zoom);
}

// Turns the anchor back into a scroll position under the new zoom. With a client 400 wide,
// scrolled to 200 at 100%, the centre is 400; at 200% it lies at 800, and taking off half the
// client gives 600.
void COXScrollWnd::ScrollToAnchorPoint(QPoint point, Anchor anchor)
{
    QPoint position = zoom::ToWindow(point, m_zoom);
    // The centre is that of the client the new zoom's bars will leave, so
    // bars that appear with the zoom do not shift it by half their width.
    const QSize client = clientForZoomedSize();
    if (anchor == Anchor::Centre)
        position -= QPoint(client.width() / 2, client.height() / 2);
    // The client already leaves out the bars, hence false: their thickness must not be counted
    // twice.
    const ScrollNeeds needs = ComputeScrollNeeds(client, false);
    // The outer maximum comes last, so a negative range, where the content is smaller than the
    // client, gives 0.
    position.setX(std::max(std::min(position.x(), needs.range.width()), 0));
    position.setY(std::max(std::min(position.y(), needs.range.height()), 0));
    ScrollToPixelPosition(position);
}

QSize COXScrollWnd::clientForZoomedSize() const
{
    const QSize full = GetFullClientSize();
    const QSize thickness = GetScrollBarThickness();
    // RefreshScrollBars shows no bars in a window this small, so there is nothing to predict.
    if (full.width() <= thickness.width() || full.height() <= thickness.height())
        return GetClientSize();
    // The same computation as in RefreshScrollBars, so the predicted client is the one that call
    // will leave.
    const ScrollNeeds needs = ComputeScrollNeeds(full, true);
    return full - QSize(needs.vertical ? thickness.width() : 0, needs.horizontal ? thickness.height() : 0);
}

void COXScrollWnd::ScrollToPixelPosition(QPoint position)
{
    // Sets the position without limiting it, so callers pass one already within range. An axis
    // that needs no scrolling is still written when it holds an old offset, which lets it return
    // to 0.
    const ScrollNeeds needs = ComputeScrollNeeds(GetClientSize(), false);
    const QPoint old = m_scrollPosition;
    if (needs.horizontal || old.x() != 0)
        m_scrollPosition.setX(position.x());
    if (needs.vertical || old.y() != 0)
        m_scrollPosition.setY(position.y());
    syncBarPositions();
    // Pixels move against the position: going from 0 to 30 shifts the picture by -30.
    scrollWindowPixels(old.x() - m_scrollPosition.x(), old.y() - m_scrollPosition.y());
}

// Works out which bars are needed, how far each axis can scroll, and the position cut to that.
// With barsInside, `client` is the whole window and a bar takes its thickness from the other axis;
// otherwise the bars are already taken off.
COXScrollWnd::ScrollNeeds COXScrollWnd::ComputeScrollNeeds(QSize client, bool barsInside) const
{
    const QSize thickness = GetScrollBarThickness();
    ScrollNeeds needs;
    needs.range = m_zoomedSize - client;
    needs.position = m_scrollPosition;

    needs.horizontal = needs.range.width() > 0;
    if (!needs.horizontal)
        needs.position.setX(0);
    else if (barsInside)
        needs.range.rheight() += thickness.height();

    // Tested after the horizontal bar has claimed its height, as one bar can call for the other.
    // With bars of 17, a range of 100 x -10 becomes 100 x 7, so the vertical bar is needed too,
    // and the width then grows to 117.
    needs.vertical = needs.range.height() > 0;
    if (!needs.vertical) {
        needs.position.setY(0);
    } else {
        if (barsInside)
            needs.range.rwidth() += thickness.width();
        // The reverse case: 790 x 700 in 800 x 600 with bars of 17 starts at -10 x 100. The
        // vertical bar makes the width 7, so the horizontal bar comes after all and the height
        // becomes 117.
        if (!needs.horizontal && needs.range.width() > 0) {
            needs.horizontal = true;
            needs.range.rheight() += thickness.height();
        }
    }

    // A position past the end moves back to the last one, as happens when the window grows or the
    // content shrinks.
    if (needs.range.width() > 0 && needs.position.x() >= needs.range.width())
        needs.position.setX(needs.range.width());
    if (needs.range.height() > 0 && needs.position.y() >= needs.range.height())
        needs.position.setY(needs.range.height());
    return needs;
}

// ---- scroll bars ------------------------------------------------------------

void COXScrollWnd::RefreshScrollBars()
{
    // A call that arrives while one is running returns at once, so the layout is not worked out
    // inside itself. Each way out below has to clear the guard.
    if (m_refreshGuard)
        return;
    m_refreshGuard = true;

    const QSize thickness = GetScrollBarThickness();
    QSize client = GetFullClientSize();
    if (client.width() <= thickness.width() || client.height() <= thickness.height()) {
        // Too small for both bars: hide them and keep the positions.
        if (!GetClientSize().isEmpty())
            showBars(false, false);
        m_refreshGuard = false;
        return;
    }

    // From here `client` shrinks to what the needed bars leave, which is the page setBarRange
    // works with.
    const ScrollNeeds needs = ComputeScrollNeeds(client, true);
    if (needs.horizontal)
        client.rheight() -= thickness.height();
    if (needs.vertical)
        client.rwidth() -= thickness.width();
    ScrollToPixelPosition(needs.position);

    showBars(needs.horizontal, needs.vertical);
    // A hidden bar keeps its old range; ScrollByOffset does not use it, because it drops movement
    // on an axis without a bar.
    if (needs.horizontal)
        setBarRange(Qt::Horizontal, m_zoomedSize.width(), client.width());
    if (needs.vertical)
        setBarRange(Qt::Vertical, m_zoomedSize.height(), client.height());
    // Needed a second time: the earlier call set the values under the old ranges, and a bar limits
    // its value to its range. A position of 600 on a bar that ended at 200 stuck at 200 until now.
    syncBarPositions();
    m_refreshGuard = false;
}

// The flags are set first because layoutBars and the client size read them.
void COXScrollWnd::showBars(bool horizontal, bool vertical)
{
    const bool changed = horizontal != m_horizontalShown || vertical != m_verticalShown;
    m_horizontalShown = horizontal;
    m_verticalShown = vertical;
    m_horizontalBar->setVisible(horizontal);
    m_verticalBar->setVisible(vertical);
    m_corner->setVisible(horizontal && vertical);
    layoutBars();
    // The client area changed, and with it where centred content sits.
    if (changed)
        update();
}

// Each bar stops short of the other where both are shown, leaving the corner free. Hidden bars are
// placed too, so they are in position as soon as they appear.
void COXScrollWnd::layoutBars()
{
    const int extent = barExtent();
    const QRect area = rect();
    const int barsRight = m_verticalShown ? extent : 0;
    const int barsBottom = m_horizontalShown ? extent : 0;
    m_verticalBar->setGeometry(area.width() - extent, 0, extent, std::max(0, area.height() - barsBottom));
    m_horizontalBar->setGeometry(0, area.height() - extent, std::max(0, area.width() - barsRight), extent);
    m_corner->setGeometry(area.width() - extent, area.height() - extent, extent, extent);
}

void COXScrollWnd::setBarRange(Qt::Orientation orientation, int zoomed, int client)
{
    QScrollBar* bar = orientation == Qt::Horizontal ? m_horizontalBar : m_verticalBar;
    const QSignalBlocker blocker(bar);
    // Range 0..zoomed-1 with a page of the client: the last position shows
    // the content's far edge at the client's far edge.
    bar->setRange(0, std::max(0, zoomed - client));
    // This gives the handle its proportion; how far a page request moves the view comes from
    // m_pageStep in ScrollByCode.
    bar->setPageStep(client);
    bar->setSingleStep(orientation == Qt::Horizontal ? m_lineStep.width() : m_lineStep.height());
}

// Signals are blocked, so listeners on the bars do not hear of values the view sets itself.
void COXScrollWnd::syncBarPositions()
{
    const QSignalBlocker horizontal(m_horizontalBar);
    const QSignalBlocker vertical(m_verticalBar);
    m_horizontalBar->setValue(m_scrollPosition.x());
    m_verticalBar->setValue(m_scrollPosition.y());
}

void COXScrollWnd::onBarAction(Qt::Orientation orientation, int action)
{
    QScrollBar* bar = orientation == Qt::Horizontal ? m_horizontalBar : m_verticalBar;
    const ScrollRequest request = requestForBarAction(action);
    const unsigned code = orientation == Qt::Horizontal ? HorizontalScrollCode(request) : VerticalScrollCode(request);
    // At this moment Qt has moved the slider position but not yet the value, so it holds the
    // target of a drag. Steps and pages start from the view's own position instead.
    ScrollByCode(code, bar->sliderPosition(), true);
    // The bar shows where the view went, not where its own step led.
    const QSignalBlocker blocker(bar);
    bar->setSliderPosition(orientation == Qt::Horizontal ? m_scrollPosition.x() : m_scrollPosition.y());
}

// ---- scrolling --------------------------------------------------------------

bool COXScrollWnd::ScrollByCode(unsigned code, int thumbPosition, bool doScroll)
{
    // One code carries a request for each axis; an axis without a request gets an offset of 0. The
    // result tells whether the position changes, or would change when doScroll is false.
    const QPoint old = m_scrollPosition;
    const std::int64_t x = requestedPosition(HorizontalRequestOf(code), old.x(), thumbPosition,
                                             m_lineStep.width(), m_pageStep.width());
    const std::int64_t y = requestedPosition(VerticalRequestOf(code), old.y(), thumbPosition,
                                             m_lineStep.height(), m_pageStep.height());
    const bool moved = ScrollByOffset(clampToInt(x - old.x()), clampToInt(y - old.y()), doScroll);
    // Painted at once, so a held key or a drag shows its steps instead of one late jump.
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

bool COXScrollWnd::ScrollByOffset(int dx, int dy, bool doScroll)
{
    if (!m_horizontalShown)
        dx = 0;
    if (!m_verticalShown)
        dy = 0;
    // Adds in 64 bits, since the offset may be close to INT_MAX: a Bottom request from 100 asks
    // for INT_MAX - 100 and ends at the bar's maximum.
    const auto limited = [](int position, int offset, int limit) {
        const std::int64_t target = std::int64_t{position} + offset;
        return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(target, 0), limit));
    };
    const QPoint old = m_scrollPosition;
    const QPoint next(dx ? limited(old.x(), dx, m_horizontalBar->maximum()) : old.x(),
                      dy ? limited(old.y(), dy, m_verticalBar->maximum()) : old.y());
    // At an end nothing moves, and the false lets handleWheel leave the wheel event unaccepted.
    if (next == old)
        return false;
    if (doScroll) {
        m_scrollPosition = next;
        syncBarPositions();
        scrollWindowPixels(old.x() - next.x(), old.y() - next.y());
    }
    return true;
}

void COXScrollWnd::scrollWindowPixels(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || !updatesEnabled() || !isVisible())
        return;
    const QRect client = ClientRectLogical();
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.5 a shift of -30 device pixels is -20 logical ones and can be moved; -10
    // would be -6.67 and has to be redrawn.
    const qreal logicalX = dx / ratio;
    const qreal logicalY = dy / ratio;
    const QSize deviceClient = GetClientSize();
    // Pixels move only by whole logical pixels; anything else, or a jump
    // past the whole client, is drawn afresh. Qt keeps what is left to paint.
    const bool whole = logicalX == std::floor(logicalX) && logicalY == std::floor(logicalY);
    if (whole && std::abs(dx) < deviceClient.width() && std::abs(dy) < deviceClient.height())
        scroll(static_cast<int>(logicalX), static_cast<int>(logicalY), client);
    else
        update(client);
}

void COXScrollWnd::UpdateWindow()
{
    // Qt's own pending paint of the window, carried out now: only what is
    // dirty, nothing when nothing is.
    if (isVisible())
        QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

// ---- painting helpers -------------------------------------------------------

void COXScrollWnd::UseWindowPixels(QPainter& dc) const
{
    // Cancels the scale Qt applies for the screen, so one painter unit is one device pixel. Any
    // transform the caller had set is lost.
    const qreal ratio = devicePixelRatioF();
    dc.resetTransform();
    dc.scale(1.0 / ratio, 1.0 / ratio);
}

void COXScrollWnd::PrepareDC(QPainter& dc)
{
    UseWindowPixels(dc);
    const QPoint origin = GetContentOrigin();
    // Moving comes before scaling, because the origin is in device pixels and must not be
    // multiplied by the zoom. At 200% with an origin of -120, content x 100 lands at 80.
    dc.translate(origin.x(), origin.y());
    dc.scale(m_zoom / 100.0, m_zoom / 100.0);
}

// Fills the client around the content and draws an edge one device pixel wide, leaving the
// content's own pixels alone. The painter stays in window pixels afterwards, so PrepareDC has to
// follow before content is drawn.
void COXScrollWnd::PaintSurround(QPainter& dc, const QBrush& background)
{
    UseWindowPixels(dc);
    const QRect client(QPoint(0, 0), GetClientSize());
    const QRect content(GetContentOrigin(), m_zoomedSize);
    const QRect ringOuter = content.adjusted(-1, -1, 1, 1);
    for (const QRect& part : QRegion(client) - QRegion(ringOuter))
        dc.fillRect(part, background);
    // Cut to the client, so an edge that is scrolled out of view is not drawn.
    for (const QRect& part : (QRegion(ringOuter) - QRegion(content)) & QRegion(client))
        dc.fillRect(part, m_borderBrush);
}

// ---- input ------------------------------------------------------------------

bool COXScrollWnd::HandleScrollKey(int key, int /*repeatCount*/, Qt::KeyboardModifiers flags)
{
    const std::optional<ScrollKeyAction> action = ScrollKeyActionFor(key, flags);
    if (!action)
        return false;
    const unsigned code = action->bar == Qt::Horizontal ? HorizontalScrollCode(action->request)
                                                         : VerticalScrollCode(action->request);
    // The outcome is ignored: a scroll key counts as handled even at an end, so it does not go on
    // to another widget.
    ScrollByCode(code, 0, true);
    return true;
}

bool COXScrollWnd::isMineOrInside(QObject* watched) const
{
    // The application-wide filter also sees objects that are no widgets, and the cast below would
    // be wrong for them.
    if (!watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    return widget == this || isAncestorOf(widget);
}

bool COXScrollWnd::isMineOrABar(const QWidget* widget) const
{
    return widget == this || widget == m_horizontalBar || widget == m_verticalBar || widget == m_corner;
}

bool COXScrollWnd::isMenuKeyForMe(const QKeyEvent& e) const
{
    // The menu is the view's own: a window inside it that has the focus
    // keeps its menu keys, also when it passes them on unused.
    const QWidget* focus = QApplication::focusWidget();
    return IsContextMenuKey(e.key(), e.modifiers()) && (!focus || isMineOrABar(focus));
}

bool COXScrollWnd::handleKeyPress(QKeyEvent& e)
{
    if (IsContextMenuKey(e.key(), e.modifiers())) {
        // A menu key meant for a widget inside the view is let through to it and is not tried as a
        // scroll key.
        if (!isMenuKeyForMe(e))
            return false;
        ShowZoomMenu(QPoint(), true);
        return true;
    }
    return HandleScrollKey(e.key(), e.count(), e.modifiers());
}

// Sees the events of the bars and, once Create has succeeded, those of the whole application, so
// each case first checks whom the event is for. Returning true keeps the event from its receiver.
bool COXScrollWnd::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Wheel:
        // The bars pass the wheel on to the view rather than scroll alone.
        if (watched == m_horizontalBar || watched == m_verticalBar) {
            auto& wheelEvent = static_cast<QWheelEvent&>(*e);
            wheelEvent.setAccepted(handleWheel(wheelEvent));
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        // The press itself still goes on to the bar, which needs it to start its action.
        if (watched == m_horizontalBar || watched == m_verticalBar)
            setFocus(Qt::MouseFocusReason);
        break;
    case QEvent::ShortcutOverride:
        if (isMineOrInside(watched)) {
            auto& keyEvent = static_cast<QKeyEvent&>(*e);
            // Must accept the same keys handleKeyPress acts on; Qt then delivers them as an
            // ordinary key press, handled in the next case.
            if (ScrollKeyActionFor(keyEvent.key(), keyEvent.modifiers()) || isMenuKeyForMe(keyEvent)) {
                keyEvent.accept(); // the key wins over any shortcut
                return true;
            }
        }
        break;
    case QEvent::KeyPress:
        if (isMineOrInside(watched))
            return handleKeyPress(static_cast<QKeyEvent&>(*e));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

bool COXScrollWnd::handleWheel(QWheelEvent& e)
{
    // The wheel never zooms, and Shift does not turn it sideways.
    if (e.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    if (!m_horizontalShown && !m_verticalShown)
        return false;
    const int delta = e.angleDelta().y();
    if (delta == 0)
        return false;
    const int lines = wheel::GetWheelScrollLines();
    const int count = m_wheelLines.TakeLines(delta, lines);
    bool moved = false;
    // The vertical bar has precedence; the wheel moves the view sideways only when the horizontal
    // bar is the sole one shown.
    if (m_verticalShown)
        moved = ScrollByOffset(0, wheel::ScrollDistance(count, lines, m_lineStep.height(), m_pageStep.height()), true);
    else
        moved = ScrollByOffset(wheel::ScrollDistance(count, lines, m_lineStep.width(), m_pageStep.width()), 0, true);
    if (moved)
        UpdateWindow();
    return moved;
}

void COXScrollWnd::wheelEvent(QWheelEvent* e)
{
    e->setAccepted(handleWheel(*e));
}

void COXScrollWnd::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

void COXScrollWnd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The bars follow the new edges at once, also before Create; the refresh afterwards may still
    // show or hide them.
    layoutBars();
    if (m_created)
        followClientSize();
}

bool COXScrollWnd::event(QEvent* e)
{
    // A new screen or scale factor changes the window's device pixels
    // without a resize.
    const bool scaleMayHaveChanged = e->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                                  || e->type() == QEvent::DevicePixelRatioChange
#endif
        ;
    const bool handled = QWidget::event(e);
    // Ranges are kept in device pixels, so they go stale here: a window 800 wide covers 800 of
    // them at ratio 1 but 1200 at 1.5.
    if (scaleMayHaveChanged && m_created) {
        layoutBars();
        followClientSize();
        update();
    }
    return handled;
}

void COXScrollWnd::followClientSize()
{
    // Only the whole window's size counts; bars coming and going do not
    // refit. A refit that keeps the zoom still has new ranges to show.
    if (m_fitToWindow) {
        const int before = m_zoom;
        FitToWindow();
        // SetZoom has then already refreshed the bars.
        if (m_zoom != before)
            return;
    }
    RefreshScrollBars();
}

// ---- context menu -----------------------------------------------------------

void COXScrollWnd::contextMenuEvent(QContextMenuEvent* e)
{
    // A request a window inside the view passed on is not the view's.
    const bool fromKeyboard = e->reason() == QContextMenuEvent::Keyboard;
    // A point over no child lies on the view itself and gives null, which counts as the view's
    // own.
    const QWidget* origin = fromKeyboard ? QApplication::focusWidget() : childAt(e->pos());
    if (origin && !isMineOrABar(origin))
        return;
    ShowZoomMenu(e->globalPos(), fromKeyboard);
}

// Gets the finished menu before it opens and may change it; returning false cancels it.
bool COXScrollWnd::BeforeContextMenu(QMenu& /*menu*/, const QPoint& /*point*/)
{
    return true;
}

void COXScrollWnd::ShowZoomMenu(const QPoint& globalPos, bool fromKeyboard)
{
    // The menu owns its actions, so the chosen one is read before this pointer goes out of scope.
    const std::unique_ptr<QMenu> menu = zoommenu::BuildZoomContextMenu(m_zoom, m_fitToWindow, this);
    // A keyboard request carries no point: (-1, -1), the screen's corner.
    const QPoint point = fromKeyboard ? QPoint(-1, -1) : globalPos;
    if (!BeforeContextMenu(*menu, point))
        return;
    QPoint at = globalPos;
    if (fromKeyboard)
        at = screen() ? screen()->geometry().topLeft() : QPoint(0, 0);
    const QAction* chosen = menu->exec(at);
    // Nothing chosen gives null, and an entry without data carries no zoom command; both are
    // ignored.
    if (chosen && chosen->data().isValid())
        OnZoomCommand(chosen->data().toInt());
}

void COXScrollWnd::OnZoomCommand(int id)
{
    if (id == zoom::ContextFitToWindowId) {
        SetFitMode(true);
        // Before Create, SetFitMode does not fit by itself, so the command does it here.
        FitToWindow();
        return;
    }
    const int percent = zoommenu::PercentForId(id);
    // 0 means the id names no zoom step; the fit mode then stays as it was.
    if (percent == 0)
        return;
    // Cleared before zooming, so that listeners to zoomChanged see the mode off and the next
    // resize does not undo the chosen percentage.
    m_fitToWindow = false;
    SetZoom(percent, Anchor::None);
}
