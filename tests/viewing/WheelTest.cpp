/*
 * Checks wheel scrolling from the arithmetic up to real events. Wheel deltas first become whole
 * lines, with the rest carried over to the next event; the count of lines then becomes a distance
 * in pixels, limited to a page when going down. The fixture sends wheel events to a shown view and
 * checks that both stages together move it, along the axis that has a bar, and that the event is
 * accepted only when the tests expect it.
 */
#include "viewing/ViewHarness.h"
#include "viewing/WheelScroll.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(WheelDistance, LinesTimesStepLimitedToAPageDownwardOnly)
{
    // The count already holds lines, so the setting does not multiply it again: 3 lines of 16 make
    // 48. The setting only tells the two meanings apart: -1 is 16 pixels up with one line per
    // notch, but 100 up with a page per notch.
    struct Case {
        int count, lines, expected;
        const char* why;
    };
    const Case cases[] = {
        {3, 3, 48, "one notch toward the user, 3 lines of 16"},
        {-3, 3, -48, "one notch away"},
        {10, 10, 100, "downward limited to one page"},
        {-10, 10, -160, "upward not limited"},
        {-1, 1, -16, "a count of -1 is one line up, not a page"},
        {1, 1, 16, "one line down"},
        {2, wheel::PagePerNotch, 100, "page per notch, down"},
        {-1, wheel::PagePerNotch, -100, "page per notch, up"},
        {0, 3, 0, "nothing yet"},
        {INT_MIN, 3, INT_MIN, "no overflow"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wheel::ScrollDistance(c.count, c.lines, 16, 100), c.expected) << c.why;
}

TEST(WheelLines, SmallDeltasAddUpToWholeLines)
{
    struct Case {
        std::vector<int> deltas;
        int lines;
        std::vector<int> expected;
        const char* why;
    };
    const Case cases[] = {
        {{-120}, 3, {3}, "a notch toward the user"},
        {{120}, 3, {-3}, "a notch away"},
        {{-40, -40, -40}, 3, {1, 1, 1}, "thirds of a notch"},
        {{-15, -15, -15, -15, -15, -15, -15, -15}, 3, {0, 0, 1, 0, 0, 1, 0, 1}, "eighths: 3 lines in all"},
        {{-20, -20, -20, -20, -20, -20}, 1, {0, 0, 0, 0, 0, 1}, "sixths of a one-line notch"},
        {{-60, 60, 60}, 1, {0, 0, -1}, "a turn back drops the rest"},
        {{-240}, 3, {6}, "two notches at once"},
        {{-120, -120}, wheel::PagePerNotch, {1, 1}, "page per notch counts notches"},
    };
    for (const Case& c : cases) {
        // A fresh accumulator for each case, since it carries the unused part of a line from one
        // call to the next.
        wheel::LineAccumulator accumulator;
        std::vector<int> got;
        // At 3 lines per notch, a delta of -15 is worth 0.375 of a line. The sums 0.375, 0.75 and
        // 1.125 give 0, 0, 1, and the eighth event reaches exactly 3. On a turn the rest is
        // dropped, so -60, 60, 60 ends in -1 instead of cancelling to 0.
        for (const int delta : c.deltas)
            got.push_back(accumulator.TakeLines(delta, c.lines));
        EXPECT_EQ(got, c.expected) << c.why;
    }
}

class Wheel : public ::testing::Test {
protected:
    void Open(QSize content)
    {
        host.Show(view);
        view.SetContentSize(content, {100, 100}, {16, 16});
        Flush();
    }

    // Sends one wheel event straight to the view, or to a child such as a scroll bar, and returns
    // whether it was accepted. A negative delta turns the wheel toward the user and scrolls down.
    bool Turn(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr)
    {
        QWidget* receiver = target ? target : &view;
        const QPointF at(receiver->width() / 2.0, receiver->height() / 2.0);
        QWheelEvent event(at, receiver->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &event);
        return event.isAccepted();
    }

    // Must outlive the host, which detaches the view in its destructor, so the view is declared
    // first.
    RecordingWindow view;
    Host host{{800, 600}};
};

TEST_F(Wheel, ANotchMovesFortyEightPixelsWithThreeLines)
{
    // The expected 48 is 3 lines of 16, so another system setting should stop the test here rather
    // than look like a scrolling error.
    ASSERT_EQ(wheel::GetWheelScrollLines(), 3);
    Open({4000, 4000});
    EXPECT_TRUE(Turn(-120));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 48));
    EXPECT_TRUE(Turn(120));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
    EXPECT_FALSE(Turn(120)); // already at the top
}

TEST_F(Wheel, CtrlAndShiftAreIgnored)
{
    Open({4000, 4000});
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                                  Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        EXPECT_FALSE(Turn(-120, modifiers));
        EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
        EXPECT_EQ(view.GetZoom(), 100);
    }
}

TEST_F(Wheel, ScrollsSidewaysWhenOnlyTheHorizontalBarIsShown)
{
    // A height of 100 fits, so only the width gets a bar and the same 48 pixels go sideways.
    Open({4000, 100});
    ASSERT_FALSE(view.IsVerticalBarShown());
    EXPECT_TRUE(Turn(-120));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(48, 0));
}

TEST_F(Wheel, DoesNothingWithoutBars)
{
    Open({100, 100});
    EXPECT_FALSE(Turn(-120));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
}

TEST_F(Wheel, SmallDeltasScrollOnceTheyMakeWholeLines)
{
    Open({4000, 4000});
    std::vector<int> positions;
    for (int i = 0; i < 8; ++i) {
        Turn(-15);
        positions.push_back(view.GetScrollPosition().y());
    }
    // The same eighths of a notch as above, now kept by the view between separate events: whole
    // lines fall due at the third, sixth and eighth.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 16, 16, 16, 32, 32, 48}));
}

TEST_F(Wheel, OverAScrollBarTheViewScrollsByItsOwnSteps)
{
    Open({4000, 4000});
    QScrollBar* vertical = nullptr;
    for (QScrollBar* bar : view.findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical)
            vertical = bar;
    ASSERT_NE(vertical, nullptr);
    // The event goes to the bar itself, which must not apply a wheel step of its own: the view
    // moves by 48 once, and the bar's value follows.
    EXPECT_TRUE(Turn(-120, Qt::NoModifier, vertical));
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 48));
    EXPECT_EQ(vertical->value(), 48);
}

} // namespace
