// A scroll bar shows what it last painted when repainted unchanged, and
// paints afresh after anything that can change its look.
#include "viewing/CachedScrollBar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QPalette>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The largest difference of any channel between two pictures of one size.
// Qt's style behind the bar's own style shades the arrow buttons a few
// levels apart from the application's; a moved thumb differs by far more.
int LargestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

constexpr int kShadingLevels = 8;

TEST(CachedScrollBar, RepaintedUnchangedItShowsWhatItPaintedAndPaintsAfreshAfterAChange)
{
    QWidget window;
    window.resize(200, 300);
    CachedScrollBar bar(Qt::Vertical, &window);
    // What a bar with the same values looks like, beside it.
    QScrollBar plain(Qt::Vertical, &window);
    for (QScrollBar* each : {static_cast<QScrollBar*>(&bar), &plain}) {
        each->resize(16, 300);
        each->setRange(0, 1000);
        each->setPageStep(100);
    }
    bar.move(184, 0);
    window.show();
    QApplication::processEvents();

    window.repaint();
    window.repaint();
    EXPECT_TRUE(bar.lastPaintWasKept());
    const QImage atTop = bar.grab().toImage();
    EXPECT_LE(LargestDifference(atTop, plain.grab().toImage()), kShadingLevels);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"value", [&] { bar.setValue(500); }},
        {"range", [&] { bar.setMaximum(5000); }},
        {"size", [&] { bar.resize(16, 200); }},
        {"pointer", [&] {
             QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), QPointF(8, 8));
             QApplication::sendEvent(&bar, &enter);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        window.repaint();
        EXPECT_FALSE(bar.lastPaintWasKept());
        window.repaint();
        EXPECT_TRUE(bar.lastPaintWasKept());
    }
    plain.setMaximum(bar.maximum());
    plain.setValue(bar.value());
    plain.resize(bar.size());
    EXPECT_GT(LargestDifference(bar.grab().toImage(), atTop), kShadingLevels);
    EXPECT_LE(LargestDifference(bar.grab().toImage(), plain.grab().toImage()), kShadingLevels);
}

// Each change here moves one part of what the bar is asked to draw, so the
// painting kept must not outlive any one of them.
TEST(CachedScrollBar, EachPartOfItsLookAloneLeadsToAFreshPaint)
{
    QWidget window;
    window.resize(200, 300);
    CachedScrollBar bar(Qt::Vertical, &window);
    bar.resize(16, 300);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.setValue(400);
    bar.setTracking(false);
    bar.move(184, 0);
    window.show();
    QApplication::processEvents();
    window.repaint();

    const auto hover = [&](QPointF at) {
        QHoverEvent move(QEvent::HoverMove, at, at, at);
        QApplication::sendEvent(&bar, &move);
    };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"pointer over the down arrow", [&] { hover(QPointF(8, 296)); }},
        {"pointer over the up arrow", [&] { hover(QPointF(8, 4)); }},
        {"slider dragged, the value left behind", [&] {
             bar.setSliderDown(true);
             bar.setSliderPosition(700);
         }},
        {"slider let go, the value catches up", [&] { bar.setSliderDown(false); }},
        {"page step", [&] { bar.setPageStep(300); }},
        {"minimum", [&] { bar.setMinimum(100); }},
        {"upside down", [&] { bar.setInvertedAppearance(true); }},
        {"right to left", [&] { bar.setLayoutDirection(Qt::RightToLeft); }},
        {"palette", [&] {
             QPalette palette = bar.palette();
             palette.setColor(QPalette::Button, Qt::magenta);
             bar.setPalette(palette);
         }},
        {"disabled", [&] { bar.setEnabled(false); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        window.repaint();
        ASSERT_TRUE(bar.lastPaintWasKept());
        change.make();
        window.repaint();
        EXPECT_FALSE(bar.lastPaintWasKept());
    }
    EXPECT_EQ(bar.value(), 700);
}

} // namespace
