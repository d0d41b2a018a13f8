#include "viewing/CachedScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSlider>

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

QImage paintedAfresh(const QStyle& style, const QStyleOptionSlider& bar, qreal ratio, const QWidget* widget,
                     QImage reuse)
{
    const QSize pixels = (QSizeF(bar.rect.size()) * ratio).toSize();
    QImage painted = reuse.size() == pixels ? std::move(reuse) : QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    QPainter onImage(&painted);
    onImage.translate(-bar.rect.topLeft());
    style.drawComplexControl(QStyle::CC_ScrollBar, &bar, &onImage, widget);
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
