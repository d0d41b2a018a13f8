/*
 * Checks the loaded frame's menu, toolbar and status bar: their texts, command numbers and order,
 * their enabled and checked states, and that the bars offer no tips or menus of their own. The
 * menu and toolbar are flattened into lists of strings, so one comparison covers content and order
 * together. Buttons and menu items share their actions, so a change of state has to appear in
 * both. Tests that depend on visibility show the frame first.
 */
#include "FrameFixture.h"

#include "toolkit/CXTStatusBar.h"
#include "toolkit/CXTToolBar.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// An item's text as the menu shows it: the keys named beside it follow a tab.
QString shownText(const QAction* a)
{
    // The portable form does not change with the platform or its language, so the expected texts
    // can be fixed.
    const QString keys = a->shortcut().toString(QKeySequence::PortableText);
    return keys.isEmpty() ? a->text() : a->text() + u'\t' + keys;
}

// The menu flattened to one line per entry: "text|id", "-" for a separator,
// ">text" and "<" around a submenu.
QStringList describe(const QList<QAction*>& actions)
{
    QStringList lines;
    for (QAction* a : actions) {
        // Separators are taken out first, as they have neither text nor number to describe.
        if (a->isSeparator())
            lines << QStringLiteral("-");
        else if (a->menu())
            lines << u'>' + a->text() << describe(a->menu()->actions()) << QStringLiteral("<");
        else
            lines << shownText(a) + u'|' + a->data().toString();
    }
    return lines;
}

} // namespace

using MenuAndToolbar = FrameFixture;

TEST_F(MenuAndToolbar, MenuHoldsEveryItemWithItsTextIdAndPlace)
{
    // The numbers do not follow the order of the entries: 12% is 32809 but stands between 32789
    // and 32790. Text, number and place are therefore checked together.
    const QStringList expected = {
        ">&File", "&Open...\tAlt+O|57601", "&Close|57602", "-", "&Next Image|32785", "&Previous|32786", "-",
        "E&xit\tAlt+F4|57665", "<",
        ">&View", ">&Zoom", "10%|32789", "12%|32809", "16%|32810", "25%|32790", "33%|32811", "50%|32791",
        "66%|32812", "100%|32788", "200%|32792", "300%|32793", "400%|32794", "500%|32795", "600%|32796",
        "700%|32797", "800%|32798", "1000%|32800", "<", "&Fit to window|32787", "&Actual Pixels|32814", "-",
        "&Toolbar|59392", "&Status Bar|59393", "<",
        ">&Help", "Online &Help\tF1|32774", "-", ">Corvane Software on the &Web", "Corvane Software Home|32807",
        "Corvane Software Forums|32815", "<", "-", "&About Lumora|32773", "<",
    };
    EXPECT_EQ(describe(frame->menuBar()->actions()), expected);
    EXPECT_EQ(frame->menuBar()->objectName(), QStringLiteral("59480"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvane Lumora 2003"));
}

TEST_F(MenuAndToolbar, ToolbarHasFourLabelledButtonsWithSeparatorsAndGreyImages)
{
    CXTToolBar& bar = frame->toolBar();
    EXPECT_EQ(bar.objectName(), QStringLiteral("59392"));
    EXPECT_FALSE(bar.isMovable());
    EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(bar.iconSize(), QSize(24, 24));

    QStringList items;
    for (QAction* a : bar.actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->data().toString() + u'|' + a->iconText());
    // Previous stands before Next here, the reverse of the File menu.
    EXPECT_EQ(items, (QStringList{"57601|Open", "-", "32786|Previous", "32785|Next", "-", "32774|Online Help"}));

    for (QAction* a : bar.actions()) {
        if (a->isSeparator())
            continue;
        const QImage normal = a->icon().pixmap(24, 24, QIcon::Normal).toImage();
        const QImage disabled = a->icon().pixmap(24, 24, QIcon::Disabled).toImage();
        ASSERT_FALSE(normal.isNull());
        EXPECT_NE(normal, disabled) << a->iconText().toStdString();
        // The disc is blue when enabled and grey when disabled.
        const QColor centre = normal.pixelColor(5, 12), grey = disabled.pixelColor(5, 12);
        // The sampled pixel lies on the middle row near the left edge. Blue must exceed red by
        // more than 40, so red 60 needs blue of at least 101, while the disabled image may differ
        // by at most 11 and still count as grey.
        EXPECT_GT(centre.blue(), centre.red() + 40) << a->iconText().toStdString();
        EXPECT_LT(std::abs(grey.red() - grey.blue()), 12) << a->iconText().toStdString();
    }
}

// No key is bound to a button's command, so no tip may name one; and the
// bars have no menu of their own that would hide them outside the View menu.
TEST_F(MenuAndToolbar, BarsShowNoTipsAndNoMenuOfTheirOwn)
{
    frame->show();
    for (QToolButton* button : frame->toolBar().findChildren<QToolButton*>()) {
        // A QToolBar has a button of its own for items that do not fit, and that one carries no
        // command.
        if (!button->defaultAction())
            continue;
        SCOPED_TRACE(button->defaultAction()->iconText().toStdString());
        const QPoint at = button->rect().center();
        QHelpEvent tip(QEvent::ToolTip, at, button->mapToGlobal(at));
        // The event is sent directly, so the test need not wait for the delay before a tip.
        QApplication::sendEvent(button, &tip);
        EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
        // Keeps a tip shown for one button from being counted against the next.
        QToolTip::hideText();
    }

    for (QWidget* bar : {static_cast<QWidget*>(frame->menuBar()), static_cast<QWidget*>(&frame->toolBar())}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        bool menuShown = false;
        // A menu run in its own event loop would keep sendEvent below from returning. The timer
        // fires inside that loop, notes the menu and closes it, so the test fails and does not
        // hang.
        QTimer::singleShot(50, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        const QPoint at(bar->width() - 5, bar->height() / 2);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &rightClick);
        // Longer than the timer's 50 ms, so it has fired before menuShown is read and goes out of
        // scope.
        QTest::qWait(100);
        EXPECT_FALSE(menuShown);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MenuAndToolbar, WithNoPictureOnlyTheAlwaysAvailableCommandsAreEnabled)
{
    const std::pair<std::uint16_t, bool> expected[] = {
        {57601, true}, {57602, false}, {32785, false}, {32786, false}, {57665, true}, {59392, true},
        {59393, true}, {32774, true},  {32807, true},  {32815, true},  {32773, true},
    };
    // Brings the actions up to date before they are read.
    frame->UpdateCommandStates();
    for (const auto& [id, enabled] : expected)
        EXPECT_EQ(action(id)->isEnabled(), enabled) << id;

    // The buttons are the same actions, so they grey out with their items.
    for (QToolButton* button : frame->toolBar().findChildren<QToolButton*>()) {
        if (QAction* a = button->defaultAction())
            EXPECT_EQ(button->isEnabled(), a->isEnabled()) << a->iconText().toStdString();
    }
}

TEST_F(MenuAndToolbar, BarTogglesHideAndShowTheirBarWithTheCheckMark)
{
    // A child of a hidden window never counts as visible, so the frame must be shown before the
    // bars are checked.
    frame->show();
    for (const std::uint16_t id : {59392, 59393}) {
        QWidget* bar = id == 59392 ? static_cast<QWidget*>(&frame->toolBar()) : static_cast<QWidget*>(&frame->statusBarPane());
        // Called only before the first look. After each trigger the check mark is read without
        // another call, so the command itself has to keep it in step with the bar.
        frame->UpdateCommandStates();
        ASSERT_TRUE(bar->isVisible()) << id;
        EXPECT_TRUE(action(id)->isChecked()) << id;

        action(id)->trigger();
        EXPECT_FALSE(bar->isVisible()) << id;
        EXPECT_FALSE(action(id)->isChecked()) << id;

        action(id)->trigger();
        EXPECT_TRUE(bar->isVisible()) << id;
        EXPECT_TRUE(action(id)->isChecked()) << id;
    }
}
