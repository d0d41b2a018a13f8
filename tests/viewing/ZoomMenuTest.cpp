/*
 * Checks the zoom context menu, first as a plain object and then opened on a shown view. Each item
 * carries a command id that maps to a percentage, and the check marks are set from the zoom and
 * the fit flag given when the menu is built. The fixture opens the menu through real key, mouse
 * and context events, records its place and marks while it is open, and then checks what the
 * chosen item did to the view.
 */
#include "viewing/ViewHarness.h"
#include "viewing/ZoomMenu.h"
#include "viewing/ZoomTable.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Goes depth first, so marks in the Zoom submenu come before those of the top level: at 100% the
// list is "100%", then "Actual Pixels". An item that opens a submenu is not itself looked at.
QStringList CheckedTexts(const QMenu& menu)
{
    QStringList checked;
    for (const QAction* action : menu.actions()) {
        if (action->menu())
            checked += CheckedTexts(*action->menu());
        else if (action->isChecked())
            checked += action->text();
    }
    return checked;
}

// Items that would show an empty check box: checkable but not checked.
int EmptyBoxes(const QMenu& menu)
{
    int boxes = 0;
    for (const QAction* action : menu.actions())
        boxes += action->menu() ? EmptyBoxes(*action->menu()) : action->isCheckable() && !action->isChecked();
    return boxes;
}

TEST(ZoomMenu, HoldsTheZoomSubmenuThenFitAndActualPixels)
{
    const std::unique_ptr<QMenu> menu = zoommenu::BuildZoomContextMenu(100, false, nullptr);
    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), "Zoom");
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[1]->text(), "Fit to window");
    EXPECT_EQ(top[1]->data().toInt(), 1117);
    EXPECT_EQ(top[2]->text(), "Actual Pixels");
    EXPECT_EQ(top[2]->data().toInt(), 1118);

    const QStringList texts = {"10%", "12%", "16%", "25%", "33%", "50%", "66%", "100%",
                               "200%", "300%", "400%", "500%", "600%", "700%", "800%", "1000%"};
    const QList<QAction*> zooms = top[0]->menu()->actions();
    ASSERT_EQ(zooms.size(), texts.size());
    // Ids run on from 1101 in the order of the list, which is why other tests can send 1109 for
    // 200%, the ninth entry.
    for (int i = 0; i < zooms.size(); ++i) {
        EXPECT_EQ(zooms[i]->text(), texts[i]);
        EXPECT_EQ(zooms[i]->data().toInt(), 1101 + i);
        EXPECT_EQ(zoommenu::PercentForId(1101 + i), texts[i].chopped(1).toInt());
    }
    // Zero means that the id stands for no fixed percentage: the fit command has to work its zoom
    // out from the window, and 1100 and 1119 lie just outside the range.
    EXPECT_EQ(zoommenu::PercentForId(1117), 0);
    EXPECT_EQ(zoommenu::PercentForId(1118), 100);
    EXPECT_EQ(zoommenu::PercentForId(1100), 0);
    EXPECT_EQ(zoommenu::PercentForId(1119), 0);
}

TEST(ZoomMenu, CheckMarksFollowTheZoomAndTheFitFlag)
{
    struct Case {
        int zoom;
        bool fit;
        QStringList checked;
    };
    const Case cases[] = {
        {100, false, {"100%", "Actual Pixels"}},
        {50, true, {"50%", "Fit to window"}},
        {47, true, {"Fit to window"}},
        {47, false, {}},
        {1000, false, {"1000%"}},
    };
    // A fitted zoom may match no entry: at 47% only the fit item is marked, and without the flag
    // nothing is.
    for (const Case& c : cases) {
        const std::unique_ptr<QMenu> menu = zoommenu::BuildZoomContextMenu(c.zoom, c.fit, nullptr);
        EXPECT_EQ(CheckedTexts(*menu), c.checked) << c.zoom;
        EXPECT_EQ(EmptyBoxes(*menu), 0) << c.zoom << ": only the marks show, as in the View menu";
    }
}

class ZoomMenuOnView : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.window.move(200, 150); // away from the screen's corner
        host.Show(view);
    }

    // Runs one menu request; while the menu is open, notes where it stands
    // and what it checks, then clicks the item with the given text.
    void ChooseFromMenu(const std::function<void()>& request, const QString& choice)
    {
        // Queued before the request, because an open menu can hold up the request until it closes,
        // and the timer then fires inside the menu's own event loop. If no menu opens, the timer
        // runs in the Flush below, while the captured references are still valid, and leaves the
        // recorded values untouched.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shownAt = menu->pos();
            checked = CheckedTexts(*menu);
            for (QAction* action : menu->actions())
                if (action->text() == choice)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            // A menu that no click has closed would stay open and could keep the request from
            // returning.
            if (QApplication::activePopupWidget() == menu)
                menu->close();
        });
        request();
        Flush();
    }

    RecordingWindow view;
    Host host{{800, 600}};
    // A place that no menu is expected to take, so finding it unchanged means that no menu was
    // opened.
    QPoint shownAt{-99, -99};
    QStringList checked;
};

TEST_F(ZoomMenuOnView, KeyboardRequestsOpenAtTheScreensTopLeft)
{
    const QPoint corner = view.screen()->geometry().topLeft();
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"Shift+F10", [&] { QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier); }},
        {"Menu key", [&] { QTest::keyClick(&view, Qt::Key_Menu); }},
        {"keyboard context event", [&] {
             // The event carries a point inside the view, well away from the screen's corner, so
             // the menu lands in the corner only if that point is ignored for keyboard requests.
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(&view, &event);
         }},
    };
    view.setFocus();
    for (const Case& c : cases) {
        shownAt = {-99, -99};
        // The distance adds both axes, so the limit of 8 allows 4 pixels for a frame on each.
        ChooseFromMenu(c.request, QString());
        // The platform may keep a menu a frame's width in from the edges.
        EXPECT_LE((shownAt - corner).manhattanLength(), 2 * 4) << c.name;
        EXPECT_GE(shownAt.x(), corner.x());
        EXPECT_GE(shownAt.y(), corner.y());
    }
}

TEST_F(ZoomMenuOnView, AWindowInsideTheViewKeepsItsOwnMenuRequests)
{
    // A plain widget leaves these events unaccepted, so Qt passes them on to its parent, the view.
    // The view has to tell them from its own requests and open nothing.
    QWidget inside(&view);
    inside.setGeometry(10, 10, 80, 40);
    inside.setFocusPolicy(Qt::StrongFocus);
    inside.show();
    inside.setFocus();
    const struct {
        const char* name;
        std::function<void()> request;
    } cases[] = {
        {"Shift+F10", [&] { QTest::keyClick(&inside, Qt::Key_F10, Qt::ShiftModifier); }},
        {"right click", [&] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), inside.mapToGlobal(QPoint(20, 20)));
             QApplication::sendEvent(&inside, &event);
         }},
    };
    for (const auto& c : cases) {
        shownAt = {-99, -99};
        ChooseFromMenu(c.request, QString());
        EXPECT_EQ(shownAt, QPoint(-99, -99)) << c.name << ": no zoom menu";
    }
}

TEST_F(ZoomMenuOnView, AMouseRequestOpensAtThePointer)
{
    const QPoint at = view.mapToGlobal(QPoint(300, 200));
    ChooseFromMenu([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 200), at);
        QApplication::sendEvent(&view, &event);
    }, QString());
    // Exact, unlike the keyboard case, as the pointer is far enough from the screen edges for the
    // menu to need no shifting.
    EXPECT_EQ(shownAt, at);
}

TEST_F(ZoomMenuOnView, ChoosingActualPixelsInFitModeEndsTheMode)
{
    view.SetContentSize({1600, 1200}, {100, 100}, {16, 16});
    view.OnZoomCommand(zoom::ContextFitToWindowId);
    ASSERT_EQ(view.GetZoom(), 50);
    // The marks are recorded before the click, so they still show the fitted state of 50%, while
    // the zoom and flag checked below are those after the command.
    ChooseFromMenu([&] { view.ShowZoomMenu(QPoint(), true); }, "Actual Pixels");
    EXPECT_EQ(checked, QStringList({"50%", "Fit to window"}));
    EXPECT_EQ(view.GetZoom(), 100);
    EXPECT_FALSE(view.IsFitToWindow());
}

TEST_F(ZoomMenuOnView, WorksWithoutContent)
{
    // With no content there is nothing to divide by, yet the mode is still switched on, and a
    // fixed zoom must end it as usual.
    view.OnZoomCommand(zoom::ContextFitToWindowId); // an empty content fits at the minimum
    EXPECT_EQ(view.GetZoom(), 10);
    EXPECT_TRUE(view.IsFitToWindow());
    view.OnZoomCommand(1109); // "200%"
    EXPECT_EQ(view.GetZoom(), 200);
    EXPECT_FALSE(view.IsFitToWindow());
    view.OnZoomCommand(1118);
    EXPECT_EQ(view.GetZoom(), 100);
}

} // namespace
