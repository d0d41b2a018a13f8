#include "viewing/CPictureView.h"

#include "imaging/CxImage.h"
#include "viewing/ZoomMath.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <climits>
#include <utility>

namespace {

int pictureExtent(std::uint32_t extent)
{
    return extent > INT_MAX ? INT_MAX : static_cast<int>(extent);
}

// Plain pixel mapping that keeps the origin the content mapping set, so
// (0, 0) is the picture's top-left corner and one unit is one window pixel.
void usePlainPixelsAtOrigin(QPainter& dc, qreal ratio)
{
    const QTransform content = dc.transform();
    dc.setTransform(QTransform(1.0 / ratio, 0, 0, 1.0 / ratio, content.dx(), content.dy()));
}

} // namespace

CPictureView::CPictureView()
{
    InstallPictureViewAccessibility();
    m_announcement.setSingleShot(true);
    m_announcement.setInterval(0);
    QObject::connect(&m_announcement, &QTimer::timeout, this, [this] { announce(); });
    QObject::connect(this, &COXScrollWnd::zoomChanged, this, [this] { announceLater(); });
    m_announcedName = SpokenName(shownPicture());
}

bool CPictureView::OnCreate()
{
    if (!COXScrollWnd::OnCreate())
        return false;
    m_background = QBrush(QApplication::palette().color(QPalette::Active, QPalette::Button));
    SetContentAlignment(true);
    return true;
}

void CPictureView::BeginLoading(const QString& path)
{
    m_path = path;
    m_loading = true;
    announceLater();
}

bool CPictureView::SetPicture(CxImage* image)
{
    m_picture = image;
    m_loading = false;
    announceLater();
    if (!image || !image->IsValid())
        return false;
    SetContentSize(QSize(pictureExtent(image->GetWidth()), pictureExtent(image->GetHeight())), PageStep, LineStep);
    SetDefaultAnchor(Anchor::Centre);
    if (IsFitToWindow() && IsCreated())
        FitToWindow();
    repaint();
    return true;
}

void CPictureView::ClearPicture()
{
    m_picture = nullptr;
    m_path.clear();
    m_loading = false;
    announceLater();
    SetContentSize(QSize(0, 0), PageStep, LineStep);
    repaint();
}

bool CPictureView::HasPicture() const
{
    return m_picture && m_picture->IsValid();
}

ShownPicture CPictureView::shownPicture() const
{
    using State = ShownPicture::State;
    if (m_loading)
        return {State::Loading, m_path, {}, GetZoom()};
    if (HasPicture())
        return {State::Shown, m_path, GetContentSize(), GetZoom()};
    if (m_picture)
        return {State::Undecodable, m_path, {}, GetZoom()};
    return {State::None, {}, {}, GetZoom()};
}

void CPictureView::announceLater()
{
    m_announcement.start();
}

// Screen readers speak a change of the focused control's name.
void CPictureView::announce()
{
    const ShownPicture shown = shownPicture();
    const QString name = SpokenName(shown);
    const QString description = SpokenDescription(shown);
    if (name != std::exchange(m_announcedName, name)) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (description != std::exchange(m_announcedDescription, description)) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CPictureView::paintEvent(QPaintEvent* e)
{
    QPainter dc(this);
    const QRegion area = e->region() & ClientRectLogical();
    dc.setClipRegion(area);
    if (HasPicture()) {
        if (m_background)
            PaintSurround(dc, *m_background);
        paintPicture(dc, area);
    } else if (m_background) {
        UseWindowPixels(dc);
        dc.fillRect(QRect(QPoint(0, 0), GetClientSize()), *m_background);
    }
}

void CPictureView::paintPicture(QPainter& dc, const QRegion& area)
{
    PrepareDC(dc);
    const int zoom = GetZoom();
    QRect drawn(0, 0, pictureExtent(m_picture->GetWidth()), pictureExtent(m_picture->GetHeight()));
    if (zoom != zoom::Actual)
        drawn.setSize(QSize(zoom::ToWindowTruncated(drawn.width(), zoom), zoom::ToWindowTruncated(drawn.height(), zoom)));
    usePlainPixelsAtOrigin(dc, devicePixelRatioF());

    // What the picture leaves uncovered inside its own area (the truncated
    // column at some zooms, everything under transparent pixels) would show
    // stale pixels: give it the background. Opaque pixels are never cleared.
    if (m_background) {
        const QRect content(QPoint(0, 0), GetZoomedSize());
        for (const QRect& part : QRegion(content) - QRegion(drawn))
            dc.fillRect(part, *m_background);
        if (m_picture->pixels().hasAlphaChannel())
            dc.fillRect(drawn, *m_background);
    }
    // Only what this paint covers is drawn, one rectangle at a time, so a
    // scrolled strip costs a strip. The rectangles do not overlap, so no
    // pixel is blended twice.
    const QPoint origin = GetContentOrigin();
    const QRect client(QPoint(0, 0), GetClientSize());
    QRegion windowArea;
    for (const QRect& part : area)
        windowArea += ToWindowPixels(part) & client;
    for (const QRect& part : windowArea)
        m_picture->Draw(dc, drawn.x(), drawn.y(), drawn.width(), drawn.height(), part.translated(-origin));
}
