/*
 * Drives a real scroll window inside a shown host window and checks how zoom, scroll range, bars
 * and painting depend on one another. A typical case opens a window of known size, sets the
 * content size with page and line steps, changes zoom, position or window size, and compares the
 * result with numbers worked out by hand. Bars take room from the client area, so expected limits
 * are read from the view after the bars have settled rather than written as constants. The
 * painting cases also need the event queue drained first, or older paint events would be counted.
 */
#include "viewing/ScrollRequest.h"
#include "viewing/ViewHarness.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// Steps in window pixels, so the moves of 100 and 16 expected further down hold whatever the zoom
// is.
const QSize Page{100, 100};
const QSize Line{16, 16};

class ScrollModel : public ::testing::Test {
protected:
    // May run more than once in a test: assigning the new host destroys the old one, whose
    // destructor detaches the view before Show places it in the new window.
    void Open(QSize windowSize = {800, 600})
    {
        host = std::make_unique<Host>(windowSize);
        host->Show(view);
        thickness = view.GetScrollBarThickness();
    }

    QPoint Position() const { return view.GetScrollPosition(); }

    // Declared before the host so that it is destroyed after it. The host's destructor unparents
    // the view first; otherwise the window would delete a child that is really a member object.
    RecordingWindow view;
    std::unique_ptr<Host> host;
    QSize thickness;
};

TEST_F(ScrollModel, SetZoomClampsAndReturnsThePreviousZoom)
{
    Open();
    view.SetContentSize({400, 300}, Page, Line);
    struct Case {
        int asked, set;
    };
    const Case cases[] = {{5, 10}, {5000, 1000}, {250, 250}, {10, 10}, {1000, 1000}, {-1, 10}};
    // Read from the view rather than assumed, because SetZoom is expected to return the clamped
    // zoom of the step before: after asking for 5, the next call returns 10.
    int previous = view.GetZoom();
    for (const Case& c : cases) {
        EXPECT_EQ(view.SetZoom(c.asked), previous);
        EXPECT_EQ(view.GetZoom(), c.set) << c.asked;
        EXPECT_EQ(view.GetZoomedSize(), QSize(400 * c.set / 100, 300 * c.set / 100)) << c.asked;
        previous = c.set;
    }
}

// Whoever changes the zoom, those who say it hear of it, once per change.
TEST_F(ScrollModel, SaysWhenTheZoomChanges)
{
    Open();
    view.SetContentSize({400, 300}, Page, Line);
    QSignalSpy changes(&view, &COXScrollWnd::zoomChanged);
    view.SetZoom(250);
    // Asking for the zoom already set must add no entry, while 5000 below is reported as the
    // clamped 1000.
    view.SetZoom(250);
    view.SetZoom(5000);
    view.FitToWindow(); // 800 x 600 over 400 x 300
    view.OnZoomCommand(1110); // "300%"
    QList<int> zooms;
    for (const QList<QVariant>& change : changes)
        zooms << change.at(0).toInt();
    EXPECT_EQ(zooms, (QList<int>{250, 1000, 200, 300}));
}

TEST_F(ScrollModel, FitsIntoTheWholeClientAndNeedsNoBarsAfterwards)
{
    Open();
    struct Case {
        QSize content;
        int zoom;
    };
    // 800 x 600 available, as if no bar were shown.
    const Case cases[] = {
        {{4000, 3000}, 20}, {{100, 50}, 800}, {{10, 10}, 1000}, {{0, 0}, 10},
        {{801, 600}, 99}, // 99.875 truncated
        {{0, 50}, 10},
    };
    for (const Case& c : cases) {
        // Going back to 100 gives the large contents their bars again before the fit. Were the
        // bars' thickness taken off the room, 4000 x 3000 would come out below the expected 20.
        view.SetZoom(100);
        view.SetContentSize(c.content, Page, Line);
        view.FitToWindow();
        // The tighter axis decides: 100 x 50 allows 800% across and 1200% down, so 800. At 99%, a
        // width of 801 becomes 792 and fits, where rounding up to 100% would bring the bars back.
        EXPECT_EQ(view.GetZoom(), c.zoom) << c.content.width() << "x" << c.content.height();
        EXPECT_FALSE(view.IsHorizontalBarShown() || view.IsVerticalBarShown()) << c.content.width();
    }
}

TEST_F(ScrollModel, ContentTooLargeAtTenPercentKeepsItsBarsAfterAFit)
{
    Open();
    // A full fit would need about 8%, but the zoom stops at 10%, where the content is 900 x 100:
    // too wide for 800, yet low enough to need no vertical bar.
    view.SetContentSize({9000, 1000}, Page, Line);
    view.FitToWindow();
    EXPECT_EQ(view.GetZoom(), 10);
    EXPECT_TRUE(view.IsHorizontalBarShown());
    EXPECT_FALSE(view.IsVerticalBarShown());
}

TEST_F(ScrollModel, BarsCountEachOtherWhenOneBarMakesRoomForTheOther)
{
    Open();
    struct Case {
        QSize content;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {{800, 600}, false, false},
        {{801, 600}, true, true}, // the horizontal bar eats height, so the vertical one follows
        {{800, 601}, true, true},
        {{801, 10}, true, false},
        {{10, 601}, false, true},
        {{800 - thickness.width(), 601}, false, true}, // fits beside the vertical bar
    };
    for (const Case& c : cases) {
        view.SetContentSize(c.content, Page, Line);
        EXPECT_EQ(view.IsHorizontalBarShown(), c.horizontal) << c.content.width() << "x" << c.content.height();
        EXPECT_EQ(view.IsVerticalBarShown(), c.vertical) << c.content.width() << "x" << c.content.height();
        const QSize client = view.GetClientSize();
        // The client is what the bars leave: a vertical bar costs width and a horizontal one
        // height. This is why 801 x 600 needs both, as its 600 rows no longer fit above the
        // horizontal bar.
        EXPECT_EQ(client, QSize(800 - (c.vertical ? thickness.width() : 0), 600 - (c.horizontal ? thickness.height() : 0)));
    }
}

TEST_F(ScrollModel, StepsDefaultToATenthOfTheZoomedSizeAndOfThePage)
{
    Open();
    view.SetZoom(200);
    // Zero asks for the default and a negative step counts by its size. At 200% the content is
    // 2000 x 6000, so the page is 200 x 600; the line width is a tenth of that page, 20, and -7
    // becomes 7.
    view.SetContentSize({1000, 3000}, {0, 0}, {0, -7});
    EXPECT_EQ(view.GetPageStep(), QSize(200, 600));
    EXPECT_EQ(view.GetLineStep(), QSize(20, 7));
}

TEST_F(ScrollModel, CentreAnchorKeepsTheContentPointAtTheCentre)
{
    Open();
    view.SetDefaultAnchor(COXScrollWnd::Anchor::Centre);
    view.SetContentSize({2000, 1600}, Page, Line);
    const QSize client = view.GetClientSize();
    // Puts content point (500, 400) at the middle of the client, so each later zoom can be checked
    // by scaling that point: (1000, 800) at 200%.
    view.ScrollToPixelPosition({500 - client.width() / 2, 400 - client.height() / 2});
    ASSERT_EQ(Position(), QPoint(500 - client.width() / 2, 400 - client.height() / 2));

    view.SetZoom(200);
    const QPoint centre = Position() + QPoint(client.width() / 2, client.height() / 2);
    EXPECT_EQ(centre, QPoint(1000, 800));

    view.SetZoom(150);
    EXPECT_EQ(Position() + QPoint(client.width() / 2, client.height() / 2), QPoint(750, 600));

    // The point would now lie at (250, 200), less than half a client from the edges, so the
    // position would be negative and is held at zero.
    view.SetZoom(50); // the range no longer allows it: as near as it can
    EXPECT_EQ(Position(), QPoint(0, 0));
}

TEST_F(ScrollModel, TopLeftAnchorKeepsTheTopLeftContentPoint)
{
    Open();
    // No anchor is chosen here, so this also pins down the default: the top left point (300, 200)
    // doubles to (600, 400).
    view.SetContentSize({2000, 1600}, Page, Line);
    view.ScrollToPixelPosition({300, 200});
    view.SetZoom(200);
    EXPECT_EQ(Position(), QPoint(600, 400));
}

TEST_F(ScrollModel, APageMovesAHundredWindowPixelsAtEveryZoom)
{
    for (const QSize windowSize : {QSize(800, 600), QSize(333, 250)}) {
        Open(windowSize);
        // Large enough to leave room for the moves at the lowest zoom: 10% of 20000 is 2000, well
        // beyond either window.
        view.SetContentSize({20000, 20000}, Page, Line);
        for (const int zoom : {10, 33, 100, 300, 1000}) {
            view.SetZoom(zoom);
            // A zoom change rescales the position, so each round has to start again from the
            // origin.
            view.ScrollToPixelPosition({0, 0});
            EXPECT_TRUE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::PageDown), 0, true));
            EXPECT_TRUE(view.ScrollByCode(HorizontalScrollCode(ScrollRequest::PageDown), 0, true));
            EXPECT_EQ(Position(), QPoint(100, 100)) << zoom;
            EXPECT_TRUE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::LineDown), 0, true));
            EXPECT_EQ(Position(), QPoint(100, 116)) << zoom;
        }
    }
}

TEST_F(ScrollModel, ScrollingStopsAtZeroAndAtTheZoomedSizeLessTheClient)
{
    Open();
    view.SetContentSize({1000, 700}, Page, Line);
    view.SetZoom(300);
    // Taken after the zoom, since both the zoomed size, 3000 x 2100, and the bars that shrink the
    // client depend on it.
    const QSize limit = view.GetZoomedSize() - view.GetClientSize();

    // The result tells whether the view moved, so a request against the edge returns false and
    // leaves the position alone.
    EXPECT_FALSE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::LineUp), 0, true));
    EXPECT_FALSE(view.ScrollByOffset(-5, -5, true));
    EXPECT_EQ(Position(), QPoint(0, 0));

    EXPECT_TRUE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::Bottom), 0, true));
    EXPECT_TRUE(view.ScrollByCode(HorizontalScrollCode(ScrollRequest::Bottom), 0, true));
    EXPECT_EQ(Position(), QPoint(limit.width(), limit.height()));
    EXPECT_FALSE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::PageDown), 0, true));
    EXPECT_FALSE(view.ScrollByOffset(1, 1, true));
    // Adding this to a position above zero would overflow an int, so the sum has to be limited
    // without wrapping round to a negative place.
    EXPECT_FALSE(view.ScrollByOffset(INT_MAX, INT_MAX, true));

    EXPECT_TRUE(view.ScrollByOffset(INT_MIN, 0, true));
    EXPECT_EQ(Position().x(), 0);
    // For a thumb code the second argument is the position to go to, not a distance; the line and
    // page codes pass 0 there.
    EXPECT_TRUE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::ThumbTrack), 250, true));
    EXPECT_EQ(Position().y(), 250);
    EXPECT_TRUE(view.ScrollByCode(VerticalScrollCode(ScrollRequest::ThumbTrack), 1'000'000, true));
    EXPECT_EQ(Position().y(), limit.height()); // full-width thumb positions, limited
}

TEST_F(ScrollModel, OffsetsWithoutTheirBarDoNothing)
{
    Open();
    view.SetContentSize({2000, 100}, Page, Line); // horizontal bar only
    EXPECT_FALSE(view.ScrollByOffset(0, 50, true));
    // One axis that moves is enough for true: x goes to 50, while the y part is dropped because
    // there is no vertical bar.
    EXPECT_TRUE(view.ScrollByOffset(50, 50, true));
    EXPECT_EQ(Position(), QPoint(50, 0));
    EXPECT_TRUE(view.ScrollByOffset(10, 0, false)); // would move, but only asks
    EXPECT_EQ(Position(), QPoint(50, 0));
}

TEST_F(ScrollModel, AGrowingWindowPullsThePositionBackIntoRange)
{
    Open({400, 300});
    view.SetContentSize({600, 500}, Page, Line);
    view.ScrollByCode(VerticalScrollCode(ScrollRequest::Bottom), 0, true);
    // At 700 x 600 the whole 600 x 500 content fits, so the old bottom position is out of range
    // and must fall back to 0 along with the bar.
    host->Resize(view, {700, 600});
    EXPECT_FALSE(view.IsVerticalBarShown());
    EXPECT_EQ(Position().y(), 0);
    host->Resize(view, {400, 300});
    EXPECT_TRUE(view.IsVerticalBarShown());
}

TEST_F(ScrollModel, FitModeRefitsOnResizeButAFixedZoomEndsIt)
{
    Open();
    view.SetContentSize({1600, 1200}, Page, Line);
    view.SetFitMode(true);
    EXPECT_EQ(view.GetZoom(), 50);
    // Half the window gives half the zoom: 400 of 1600 is 25%, with no new fit command.
    host->Resize(view, {400, 300});
    EXPECT_EQ(view.GetZoom(), 25);

    view.OnZoomCommand(1109); // "200%"
    EXPECT_FALSE(view.IsFitToWindow());
    EXPECT_EQ(view.GetZoom(), 200);
    EXPECT_TRUE(view.IsVerticalBarShown()); // bars came, and did not refit
    // A second resize shows that the mode has really ended: a refit would replace the 200.
    host->Resize(view, {500, 400});
    EXPECT_EQ(view.GetZoom(), 200);
}

TEST_F(ScrollModel, BarsAppearingInFitModeDoNotSnapTheZoomBack)
{
    Open();
    view.SetContentSize({1600, 1200}, Page, Line);
    view.SetFitMode(true);
    // Content of 3200 x 2400 brings both bars, and their arrival shrinks the client. That
    // shrinking must not count as a window resize, or the fit would put the zoom back to 50.
    view.SetZoom(200); // a caller that forgets to clear the flag first
    EXPECT_EQ(view.GetZoom(), 200);
    EXPECT_TRUE(view.IsHorizontalBarShown());
}

TEST_F(ScrollModel, WindowTooSmallForBothBarsHidesThemAndKeepsThePosition)
{
    Open();
    view.SetContentSize({10, 5000}, Page, Line);
    view.ScrollToPixelPosition({0, 80});
    ASSERT_TRUE(view.IsVerticalBarShown());
    // One pixel lower than a horizontal bar is thick, so there is no room to lay out the bars.
    // They go, but the position stays, unlike in a window that grows until the content fits.
    host->Resize(view, {100, thickness.height() - 1});
    EXPECT_FALSE(view.IsHorizontalBarShown() || view.IsVerticalBarShown());
    EXPECT_EQ(Position(), QPoint(0, 80));
}

TEST_F(ScrollModel, AZoomChangeRepaintsOnceAndSoDoesTheSameZoom)
{
    Open();
    view.SetDefaultAnchor(COXScrollWnd::Anchor::Centre);
    view.SetContentSize({2000, 2000}, Page, Line);
    view.ScrollToPixelPosition({300, 300});
    // Small steps, so that the anchor's scroll would move pixels rather
    // than redraw them all.
    for (const int zoom : {110, 110, 100}) {
        // Paint events left from the previous round must be used up before the counter is reset
        // and the pixels are copied.
        Flush();
        const QImage before = host->StoredPixels();
        view.ResetPaints();
        view.SetZoom(zoom);
        // Nothing is drawn or moved while the scroll state is rebuilt: the
        // anchor's scroll would move pixels to a place the new zoom never
        // shows.
        EXPECT_EQ(view.paints, 0) << zoom;
        EXPECT_TRUE(host->StoredPixels() == before) << zoom << ": pixels moved inside the zoom change";
        Flush();
        // The update requests of one zoom change have to merge into a single paint event, and the
        // region check below proves that it covers the whole client.
        EXPECT_EQ(view.paints, 1) << zoom;
        EXPECT_TRUE((QRegion(QRect(QPoint(0, 0), view.GetClientSize())) - view.painted).isEmpty()) << zoom;
    }
}

TEST_F(ScrollModel, APanoramaFittedInAWindowThatWidensAndNarrowsReachesItsEnd)
{
    Open({800, 600});
    view.SetContentSize({15000, 300}, Page, Line);
    view.SetFitMode(true);
    // The 10% minimum holds at these widths, since even 1400 would fit only at about 9%. The
    // content therefore stays 1500 wide and only the scroll range changes: 700 at width 800, 250
    // at 1250, 100 at 1400.
    for (const int width : {800, 1250, 800, 1400}) {
        host->Resize(view, {width, 600});
        ASSERT_EQ(view.GetZoom(), 10) << width; // the same zoom at every width
        ASSERT_TRUE(view.IsHorizontalBarShown()) << width;
        view.ScrollByCode(HorizontalScrollCode(ScrollRequest::Bottom), 0, true);
        const int client = view.GetClientSize().width();
        EXPECT_EQ(Position().x(), 1500 - client) << width;
        // The origin is where the content starts in the client, negative once scrolled: at width
        // 800 it is -700, and -700 + 1500 = 800, the right edge.
        EXPECT_EQ(view.GetContentOrigin().x() + view.GetZoomedSize().width(), client) << width << ": the end shows";
        view.ScrollByCode(HorizontalScrollCode(ScrollRequest::Top), 0, true);
        EXPECT_EQ(Position().x(), 0) << width;
    }
}

TEST_F(ScrollModel, ZoomingFromAViewWithoutBarsKeepsItsCentre)
{
    Open({800, 600});
    view.SetDefaultAnchor(COXScrollWnd::Anchor::Centre);
    view.SetContentSize({1600, 1200}, Page, Line);
    view.SetFitMode(true);
    ASSERT_EQ(view.GetZoom(), 50);
    ASSERT_FALSE(view.IsHorizontalBarShown() || view.IsVerticalBarShown());

    view.OnZoomCommand(1109); // "200%": the content's centre (800, 600) stays at the view's centre
    ASSERT_TRUE(view.IsHorizontalBarShown() && view.IsVerticalBarShown());
    // Read again after the zoom, because the new bars have made the client smaller and moved its
    // centre.
    const QSize client = view.GetClientSize();
    EXPECT_EQ(Position() + QPoint(client.width() / 2, client.height() / 2), QPoint(1600, 1200));
}

TEST_F(ScrollModel, ALineScrollRepaintsOnlyTheUncoveredStripAtOnce)
{
    Open();
    view.SetContentSize({4000, 4000}, Page, Line);
    Flush();
    const QSize client = view.GetClientSize();
    struct Case {
        unsigned code;
        QRect strip;
    };
    const Case cases[] = {
        {VerticalScrollCode(ScrollRequest::LineDown), QRect(0, client.height() - 16, client.width(), 16)},
        {VerticalScrollCode(ScrollRequest::LineUp), QRect(0, 0, client.width(), 16)},
        {HorizontalScrollCode(ScrollRequest::LineDown), QRect(client.width() - 16, 0, 16, client.height())},
        {VerticalScrollCode(ScrollRequest::PageDown), QRect(0, client.height() - 100, client.width(), 100)},
    };
    // The order matters: the first step down gives the step up somewhere to return to. Each scroll
    // moves the pixels it can keep, so only the strip that came into view is painted, 16 pixels
    // for a line and 100 for a page.
    for (const Case& c : cases) {
        view.ResetPaints();
        ASSERT_TRUE(view.ScrollByCode(c.code, 0, true));
        // Painted before any event processing: at once.
        EXPECT_EQ(view.paints, 1);
        EXPECT_EQ(view.painted, QRegion(c.strip)) << c.code;
        Flush();
        EXPECT_EQ(view.painted, QRegion(c.strip)) << "nothing more later";
    }
}

// The bars as a user works them with the mouse: an arrow, the trough, the
// thumb. Each moves the view by the view's own steps, and the bar shows
// where the view went.
TEST_F(ScrollModel, TheBarsOwnArrowTroughAndThumbScrollTheView)
{
    Open();
    view.SetContentSize({1000, 4000}, Page, Line);
    QScrollBar* bar = nullptr;
    for (QScrollBar* child : view.findChildren<QScrollBar*>())
        if (child->orientation() == Qt::Vertical)
            bar = child;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // Asks the style where a part of the bar lies instead of assuming a layout. The option is
    // filled anew on each call because the thumb's place and length follow the bar's current
    // value, range and page step.
    const auto centreOf = [bar](QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    };

    QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(Position().y(), 16) << "arrow";
    EXPECT_EQ(bar->value(), 16);

    // The click lands between thumb and end arrow and adds one page to the arrow's line: 16 + 100
    // = 116.
    QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(QStyle::SC_ScrollBarAddPage));
    EXPECT_EQ(Position().y(), 116) << "trough";
    EXPECT_EQ(bar->value(), 116);

    const QPoint thumb = centreOf(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(bar, thumb + QPoint(0, 100));
    const int dragged = Position().y();
    // How far a drag of 100 pixels scrolls depends on the style's trough length, so only the
    // direction is fixed here. The exact place is kept to check that the release does not move it.
    EXPECT_GT(dragged, 116) << "thumb drag";
    EXPECT_EQ(bar->value(), dragged);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 100));
    EXPECT_EQ(Position().y(), dragged) << "the end of the drag keeps the place";
    EXPECT_EQ(bar->value(), dragged);

    view.ScrollByCode(VerticalScrollCode(ScrollRequest::Bottom), 0, true);
    QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(Position().y(), bar->maximum()) << "an arrow past the end stops there";
    EXPECT_EQ(bar->value(), Position().y());
}

} // namespace
