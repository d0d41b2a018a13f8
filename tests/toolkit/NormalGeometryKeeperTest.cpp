#include "toolkit/NormalGeometryKeeper.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTest>
#include <QWidget>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QRect kNormal(200, 150, 700, 500);
const QRect kMaximised(0, 19, 1280, 998);

// Plays a window manager's messages to the window the way Qt hands them
// on: the geometry or state changes first, then the widget hears of it.
struct NormalGeometry : ::testing::Test {
    QWidget window;
    NormalGeometryKeeper keeper{window};

    void configure(const QRect& rect)
    {
        const QRect old = window.geometry();
        window.setGeometry(rect);
        QMoveEvent move(rect.topLeft(), old.topLeft());
        QCoreApplication::sendEvent(&window, &move);
        QResizeEvent resize(rect.size(), old.size());
        QCoreApplication::sendEvent(&window, &resize);
    }
    // As long as a user takes at the least between a resize and maximising.
    static void pause() { QTest::qWait(NormalGeometryKeeper::MaximisingMomentMs + 100); }
    void mark(Qt::WindowStates state)
    {
        const Qt::WindowStates old = window.windowState();
        window.overrideWindowState(state);
        QWindowStateChangeEvent change(old);
        QCoreApplication::sendEvent(&window, &change);
    }
};

} // namespace

// Window managers differ in the order of their messages when maximising:
// openbox marks the window first, icewm resizes it first, fluxbox resizes
// it in two steps, one axis at a time, and marks it last.
TEST_F(NormalGeometry, TheResizesOfMaximisingDoNotCount)
{
    const struct {
        const char* windowManager;
        std::function<void(NormalGeometry&)> maximise;
    } cases[] = {
        {"marks, then resizes",
         [](NormalGeometry& t) {
             t.mark(Qt::WindowMaximized);
             t.configure(kMaximised);
         }},
        {"resizes, then marks",
         [](NormalGeometry& t) {
             t.configure(kMaximised);
             t.mark(Qt::WindowMaximized);
         }},
        {"resizes one axis, then the other, then marks",
         [](NormalGeometry& t) {
             t.configure(QRect(kNormal.left(), kMaximised.top(), kNormal.width(), kMaximised.height()));
             t.configure(kMaximised);
             t.mark(Qt::WindowMaximized);
         }},
    };
    for (const auto& c : cases) {
        configure(kNormal);
        pause();
        c.maximise(*this);
        EXPECT_EQ(keeper.normalRect(), kNormal) << c.windowManager << ", while maximised";

        mark(Qt::WindowNoState);
        configure(kNormal);
        EXPECT_EQ(keeper.normalRect(), kNormal) << c.windowManager << ", back to normal";
        const QRect moved = kNormal.translated(40, 30);
        configure(moved);
        EXPECT_EQ(keeper.normalRect(), moved) << c.windowManager << ", moved after";
    }
}

TEST_F(NormalGeometry, AWindowShownMaximisedKeepsTheRectangleItWasGiven)
{
    keeper.setNormalRect(kNormal);
    mark(Qt::WindowMaximized);
    configure(kMaximised);
    EXPECT_EQ(keeper.normalRect(), kNormal);
    // Minimised from there and back: still nothing the user saw as normal.
    mark(Qt::WindowMaximized | Qt::WindowMinimized);
    configure(QRect(0, 0, 160, 30));
    mark(Qt::WindowMaximized);
    EXPECT_EQ(keeper.normalRect(), kNormal);
}

// A compositor that shrinks the window to its minimum (mutter, moving it to
// a screen of a larger scale) has not been told that size by the user: the
// place is kept, the size stays the last one above the minimum. A window
// the user narrowed to its minimum in one direction only keeps that size.
TEST_F(NormalGeometry, ASizeAtTheMinimumIsNotKept)
{
    window.setMinimumSize(98, 80);
    configure(kNormal);
    const struct {
        QRect shown;
        QRect kept;
    } cases[] = {
        {QRect(900, 300, 98, 80), QRect(900, 300, kNormal.width(), kNormal.height())},
        {QRect(40, 30, 98, 80), QRect(40, 30, kNormal.width(), kNormal.height())},
        {QRect(40, 30, 98, 400), QRect(40, 30, 98, 400)},
        {QRect(40, 30, 98, 80), QRect(40, 30, 98, 400)},
        {QRect(40, 30, 600, 80), QRect(40, 30, 600, 80)},
    };
    for (const auto& c : cases) {
        configure(c.shown);
        EXPECT_EQ(keeper.normalRect(), c.kept) << "shown at " << c.shown.x() << "," << c.shown.y() << " "
                                               << c.shown.width() << "x" << c.shown.height();
    }
}

// icewm un-maximises a window shown maximised from the start without
// resizing it: the keeper puts it back at its normal rectangle.
TEST_F(NormalGeometry, UnmaximisedWithoutAResizeGoesBackToTheNormalRectangle)
{
    keeper.setNormalRect(kNormal);
    mark(Qt::WindowMaximized);
    configure(kMaximised);
    mark(Qt::WindowNoState);
    QTest::qWaitFor([this] { return window.geometry() == kNormal; }, 2000);
    EXPECT_EQ(window.geometry(), kNormal);
    EXPECT_EQ(keeper.normalRect(), kNormal);
}

// Dragged out of maximised, the window manager marks the window normal and
// gives it its normal size under the pointer: that is the new normal
// rectangle, and the window stays where it was dropped.
TEST_F(NormalGeometry, AWindowDraggedOutOfMaximisedStaysWhereItWasDropped)
{
    configure(kNormal);
    pause();
    mark(Qt::WindowMaximized);
    configure(kMaximised);
    pause();
    mark(Qt::WindowNoState);
    const QRect dropped(QPoint(380, 40), kNormal.size());
    configure(dropped);
    QTest::qWait(500);
    EXPECT_EQ(window.geometry(), dropped);
    EXPECT_EQ(keeper.normalRect(), dropped);
}
