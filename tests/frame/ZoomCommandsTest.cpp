/*
 * Tests the zoom commands by comparing what the picture view reports, its percent and its
 * fit-to-window flag, with the check marks and enabled state of the matching items. A typical test
 * writes a picture file, opens it through the dialog, gives a command and reads the marks back.
 * Picture sizes are chosen so that the fitted zoom can be told from a fixed or an earlier one.
 */
#include "BrowsingFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

// The View menu's zoom items as the user sees them, written out here on
// their own so that a swapped pair in the program's table shows.
const struct {
    const char* text;
    std::uint16_t id;
    int percent;
} ViewZooms[] = {
    {"10%", 32789, 10},   {"12%", 32809, 12},   {"16%", 32810, 16},   {"25%", 32790, 25},
    {"33%", 32811, 33},   {"50%", 32791, 50},   {"66%", 32812, 66},   {"100%", 32788, 100},
    {"200%", 32792, 200}, {"300%", 32793, 300}, {"400%", 32794, 400}, {"500%", 32795, 500},
    {"600%", 32796, 600}, {"700%", 32797, 700}, {"800%", 32798, 800}, {"1000%", 32800, 1000},
};

struct ZoomCommands : BrowsingFixture {
    // The zoom items that carry a check mark.
    std::vector<std::uint16_t> checkedZooms()
    {
        // Expected lists in the tests must follow this order, table entries first, then Actual,
        // then Fit, because the vectors are compared element by element.
        std::vector<std::uint16_t> ids;
        for (const auto& zoom : ViewZooms)
            if (checked(zoom.id))
                ids.push_back(zoom.id);
        if (checked(Actual))
            ids.push_back(Actual);
        if (checked(Fit))
            ids.push_back(Fit);
        return ids;
    }

    // View, Zoom: the submenu's items in order.
    QList<QAction*> zoomSubmenu()
    {
        // Both menus are matched by their exact text, mnemonic included. If either is not found
        // the list is empty, which the size check in the calling test turns into a failure.
        for (QAction* top : frame->menuBar()->actions())
            if (top->menu() && top->text() == QStringLiteral("&View"))
                for (QAction* item : top->menu()->actions())
                    if (item->menu() && item->text() == QStringLiteral("&Zoom"))
                        return item->menu()->actions();
        return {};
    }
};
} // namespace

TEST_F(ZoomCommands, EachViewMenuZoomItemSetsItsPercentAndCarriesTheOnlyMark)
{
    makePicture(QStringLiteral("a.png"), {300, 200});
    openThroughDialog(path(QStringLiteral("a.png")));
    const QList<QAction*> items = zoomSubmenu();
    // The loop indexes ViewZooms by the item's position, so a different count has to end the test
    // here.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(ViewZooms)));
    for (int i = 0; i < items.size(); ++i) {
        const auto& expected = ViewZooms[i];
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(expected.text)) << i;
        EXPECT_EQ(items[i]->data().toInt(), expected.id) << expected.text;
        items[i]->trigger();
        EXPECT_EQ(view().GetZoom(), expected.percent) << expected.text;
        std::vector<std::uint16_t> marks{expected.id};
        // At 100 percent two commands name the same zoom, so Actual is marked beside the 100%
        // item; the other fifteen leave a single mark.
        if (expected.percent == 100)
            marks.push_back(Actual);
        EXPECT_EQ(checkedZooms(), marks) << expected.text;
    }
}

TEST_F(ZoomCommands, TheFirstDialogOpenShowsActualPixelsWhateverTheEmptyViewWasSetTo)
{
    makePicture(QStringLiteral("a.png"), {300, 200});
    makePicture(QStringLiteral("b.png"), {300, 200});
    makePicture(QStringLiteral("c.png"), {2000, 300}); // fits at another zoom than b.png
    view().OnZoomCommand(1117);   // "Fit to window" from the right-click menu of the empty view
    ASSERT_TRUE(view().IsFitToWindow());
    // Fitting with no picture leaves 10, a value far from 100, so the check after the open shows
    // that the zoom was really reset.
    ASSERT_EQ(view().GetZoom(), 10);

    openThroughDialog(path(QStringLiteral("a.png")));
    EXPECT_EQ(view().GetZoom(), 100);
    EXPECT_FALSE(view().IsFitToWindow());
    EXPECT_EQ(checkedZooms(), (std::vector<std::uint16_t>{Zoom100, Actual}));

    // Later opens keep the zoom in force, or fit when fitting is on.
    frame->SendCommand(Zoom200);
    openThroughDialog(path(QStringLiteral("b.png")));
    EXPECT_EQ(view().GetZoom(), 200);
    frame->SendCommand(Fit);
    const int fittedB = view().GetZoom();
    frame->SendCommand(Zoom50);
    frame->SendCommand(Fit);
    run(Next);
    ASSERT_EQ(QFileInfo(frame->pane().currentPath).fileName(), QStringLiteral("c.png"));
    EXPECT_TRUE(view().IsFitToWindow());
    // The fit is worked out in device pixels as the smaller of the two whole quotients. An area of
    // 800 by 600 would give min(40, 200), so 40 for this picture of 2000 by 300.
    const QSize area = view().size() * view().devicePixelRatio();
    const int fittedC = std::min(area.width() * 100 / 2000, area.height() * 100 / 300);
    // Were both fits equal, a zoom left over from b.png would pass for a new one.
    ASSERT_NE(fittedC, fittedB);
    EXPECT_EQ(view().GetZoom(), fittedC);
}

TEST_F(ZoomCommands, FitCarriesTheMarkOfTheComputedZoomOnlyWhenItIsAMenuValue)
{
    const QSize client = view().size();
    ASSERT_GT(client.width(), 100);
    // A picture twice the client's size fits at 50, which has a menu item. The second is made to
    // fit at 47, which has none: a client 800 wide gives a width of 1702, and 80000 / 1702 is 47.
    // Its height of 10 leaves the width to decide.
    const struct {
        QSize picture;
        std::vector<std::uint16_t> marks;
    } cases[] = {
        {client * 2, {Zoom50, Fit}},
        {QSize(client.width() * 100 / 47, 10), {Fit}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("p%1.png").arg(n++);
        makePicture(name, c.picture);
        openThroughDialog(path(name));
        frame->SendCommand(Fit);
        EXPECT_EQ(checkedZooms(), c.marks) << "zoom " << view().GetZoom();
    }
}

TEST_F(ZoomCommands, AFixedZoomEndsFitModeAndSurvivesAResize)
{
    makePicture(QStringLiteral("a.png"), {1600, 1200});
    openThroughDialog(path(QStringLiteral("a.png")));
    frame->SendCommand(Fit);
    ASSERT_TRUE(view().IsFitToWindow());
    frame->SendCommand(Zoom200);
    EXPECT_FALSE(view().IsFitToWindow());
    // A view still fitting would work out its zoom again at this resize; the events are processed
    // so that the new size takes effect before the check.
    frame->resize(frame->size() + QSize(120, 90));
    QApplication::processEvents();
    EXPECT_EQ(view().GetZoom(), 200);
    EXPECT_EQ(checkedZooms(), std::vector<std::uint16_t>{Zoom200});
}

TEST_F(ZoomCommands, WithoutAPictureTheItemsAreDisabledAndUnmarkedAndDoNothing)
{
    for (const auto& zoom : ViewZooms)
        EXPECT_FALSE(enabled(zoom.id)) << zoom.text;
    EXPECT_FALSE(enabled(Fit));
    EXPECT_FALSE(enabled(Actual));
    EXPECT_TRUE(checkedZooms().empty());
    // Sent directly, because triggering a disabled action does nothing and would prove little.
    frame->SendCommand(Zoom200);
    frame->SendCommand(Fit);
    EXPECT_EQ(view().GetZoom(), 100);
    EXPECT_FALSE(view().IsFitToWindow());
}
