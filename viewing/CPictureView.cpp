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

void CPictureView::paintEvent(QPaintEvent* /*e*/)
{
    QPainter dc(this);
    dc.setClipRect(ClientRectLogical());
    if (HasPicture()) {
        if (m_background)
            PaintSurround(dc, *m_background);
        paintPicture(dc);
    } else if (m_background) {
        UseWindowPixels(dc);
        dc.fillRect(QRect(QPoint(0, 0), GetClientSize()), *m_background);
    }
}

void CPictureView::paintPicture(QPainter& dc)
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
    const QRect client(-GetContentOrigin(), GetClientSize());
    m_picture->Draw(dc, drawn.x(), drawn.y(), drawn.width(), drawn.height(), client);
}
