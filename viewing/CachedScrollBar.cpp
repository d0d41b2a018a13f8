#include "viewing/CachedScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// Everything in a bar's style option that its look depends on.
auto lookOf(const QStyleOptionSlider& bar)
{
    return std::make_tuple(bar.rect, bar.state, bar.direction, bar.palette.cacheKey(), bar.subControls,
                           bar.activeSubControls, bar.orientation, bar.minimum, bar.maximum, bar.sliderPosition,
                           bar.sliderValue, bar.singleStep, bar.pageStep, bar.upsideDown);
}

} // namespace

struct CachedScrollBar::Kept {
    QImage painted;
    decltype(lookOf(QStyleOptionSlider())) look;
    bool lastPaintWasKept = false;
};

namespace {

// Qt hands a fill of about a hundred rows or more to its threads, whose
// waking up costs more than the fill; a bar painted in strips of fewer rows
// stays on this thread.
constexpr int kStripRows = 64;

bool everyPixelOpaque(const QImage& painted)
{
    for (int y = 0; y < painted.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        if (!std::all_of(row, row + painted.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

// An opaque painting is kept as such: Qt copies it as it is, where one with
// alpha is blended span by span, on threads again.
QImage paintedAfresh(const QStyle& style, const QStyleOptionSlider& bar, qreal ratio, const QWidget* widget,
                     QImage reuse)
{
    const QSize pixels = (QSizeF(bar.rect.size()) * ratio).toSize();
    QImage painted = reuse.size() == pixels ? std::move(reuse) : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    painted.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    QImage strip(pixels.width(), std::min(kStripRows, pixels.height()), QImage::Format_ARGB32_Premultiplied);
    for (int top = 0; top < pixels.height(); top += strip.height()) {
        strip.fill(Qt::transparent);
        {
            QPainter onStrip(&strip);
            onStrip.scale(ratio, ratio);
            onStrip.translate(QPointF(-bar.rect.left(), -bar.rect.top() - top / ratio));
            style.drawComplexControl(QStyle::CC_ScrollBar, &bar, &onStrip, widget);
        }
        const int rows = std::min(strip.height(), pixels.height() - top);
        for (int y = 0; y < rows; ++y)
            std::memcpy(painted.scanLine(top + y), strip.constScanLine(y), static_cast<std::size_t>(strip.bytesPerLine()));
    }
    if (everyPixelOpaque(painted))
        painted.reinterpretAsFormat(QImage::Format_RGB32);
    painted.setDevicePixelRatio(ratio);
    return painted;
}

// The application's style for everything, drawing a cached bar from what it
// kept when nothing of its look changed.
class KeptBarStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const auto* owner = dynamic_cast<const CachedScrollBar*>(widget);
        if (control != CC_ScrollBar || !bar || !owner || baseStyle()->styleHint(SH_ScrollBar_Transient, option, widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        CachedScrollBar::Kept& kept = owner->kept();
        const qreal ratio = painter->device()->devicePixelRatioF();
        const auto look = lookOf(*bar);
        kept.lastPaintWasKept = !kept.painted.isNull() && look == kept.look && kept.painted.devicePixelRatio() == ratio;
        if (!kept.lastPaintWasKept) {
            kept.painted = paintedAfresh(*baseStyle(), *bar, ratio, widget, std::move(kept.painted));
            kept.look = look;
        }
        painter->drawImage(bar->rect.topLeft(), kept.painted);
    }
};

// One for every bar, gone with the application.
QStyle* keptBarStyle()
{
    static QPointer<KeptBarStyle> style;
    if (!style) {
        style = new KeptBarStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
    , m_kept(std::make_unique<Kept>())
{
    setStyle(keptBarStyle());
}

CachedScrollBar::~CachedScrollBar() = default;

bool CachedScrollBar::lastPaintWasKept() const
{
    return m_kept->lastPaintWasKept;
}
