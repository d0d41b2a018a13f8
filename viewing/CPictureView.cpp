#include "viewing/CPictureView.h"

#include "imaging/CxImage.h"
#include "viewing/ZoomMath.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <climits>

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

bool CPictureView::OnCreate()
{
    if (!COXScrollWnd::OnCreate())
        return false;
    m_background = QBrush(QApplication::palette().color(QPalette::Active, QPalette::Button));
    SetContentAlignment(true);
    return true;
}

bool CPictureView::SetPicture(CxImage* image)
{
    m_picture = image;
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
    SetContentSize(QSize(0, 0), PageStep, LineStep);
    repaint();
}

bool CPictureView::HasPicture() const
{
    return m_picture && m_picture->IsValid();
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
