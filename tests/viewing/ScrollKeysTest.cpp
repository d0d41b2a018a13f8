/*
 * Checks how the scroll window answers the keyboard and where the focus stays meanwhile. The
 * fixture gives the view a content of 4000 x 4000, with pages of 100 and lines of 16, and focuses
 * it, since key presses reach it through the focus. Tests put the view at a known position, send a
 * key and read the position back. Others set the view against rivals for the same key: shortcuts,
 * focus movement and a child widget.
 */
#include "viewing/ViewHarness.h"

#include <QAction>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class ScrollKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.Show(view);
        view.SetContentSize({4000, 4000}, {100, 100}, {16, 16});
        view.setFocus();
        Flush();
        // The furthest position on each axis: content size less client size, at a zoom of 100 %.
        limit = view.GetZoomedSize() - view.GetClientSize();
    }

    void StartAt(QPoint position)
    {
        // Scrolling takes a distance, so the target is turned into one: from (500, 484) to (500,
        // 500) it is (0, 16).
        view.ScrollByOffset(position.x() - view.GetScrollPosition().x(), position.y() - view.GetScrollPosition().y(), true);
        ASSERT_EQ(view.GetScrollPosition(), position);
    }

    RecordingWindow view;
    Host host{{800, 600}};
    QSize limit;
};

TEST_F(ScrollKeys, EachKeyScrollsItsBarByItsStep)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint expected; // from (500, 500)
    };
    // Tab and Backtab page sideways, while Page Up and Page Down page vertically with or without
    // Ctrl. Home and End act on the horizontal bar, and on the vertical one with Ctrl. A and Space
    // must leave the position alone.
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, {600, 500}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, {400, 500}},
        {"Shift+Tab unconverted", Qt::Key_Tab, Qt::ShiftModifier, {400, 500}},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, {500, 400}},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, {500, 600}},
        {"Ctrl+Page Down", Qt::Key_PageDown, Qt::ControlModifier, {500, 600}},
        {"Home", Qt::Key_Home, Qt::NoModifier, {0, 500}},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, {500, 0}},
        {"End", Qt::Key_End, Qt::NoModifier, {-1, 500}},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, {500, -1}},
        {"Left", Qt::Key_Left, Qt::NoModifier, {484, 500}},
        {"Right", Qt::Key_Right, Qt::NoModifier, {516, 500}},
        {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier, {516, 500}},
        {"Up", Qt::Key_Up, Qt::NoModifier, {500, 484}},
        {"Down", Qt::Key_Down, Qt::NoModifier, {500, 516}},
        {"A", Qt::Key_A, Qt::NoModifier, {500, 500}},
        {"Space", Qt::Key_Space, Qt::NoModifier, {500, 500}},
    };
    for (const Case& c : cases) {
        StartAt({500, 500});
        QPoint expected = c.expected;
        // No position is negative, so -1 marks the far end, which depends on the client size and
        // is known only at run time.
        if (expected.x() < 0)
            expected.setX(limit.width());
        if (expected.y() < 0)
            expected.setY(limit.height());
        QTest::keyClick(&view, c.key, c.modifiers);
        EXPECT_EQ(view.GetScrollPosition(), expected) << c.name;
    }
}

TEST_F(ScrollKeys, OnlyTheTableIsConsumed)
{
    const std::pair<int, bool> cases[] = {{Qt::Key_Down, true}, {Qt::Key_Tab, true}, {Qt::Key_A, false}, {Qt::Key_Escape, false}};
    for (const auto& [key, consumed] : cases)
        EXPECT_EQ(view.HandleScrollKey(key, 1, Qt::NoModifier), consumed) << key;
}

TEST_F(ScrollKeys, ScrollKeysBeatShortcutsAndOtherKeysStillReachThem)
{
    // Both actions sit on the window around the view, so each shortcut competes with the view for
    // its key. Right must scroll by one line of 16 and not fire; A is no scroll key and must fire
    // once.
    QAction right;
    right.setShortcut(QKeySequence(Qt::Key_Right));
    QAction letter;
    letter.setShortcut(QKeySequence(Qt::Key_A));
    host.window.addAction(&right);
    host.window.addAction(&letter);
    int rightFired = 0;
    int letterFired = 0;
    QObject::connect(&right, &QAction::triggered, [&] { ++rightFired; });
    QObject::connect(&letter, &QAction::triggered, [&] { ++letterFired; });

    StartAt({0, 0});
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(rightFired, 0);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(16, 0));
    EXPECT_EQ(letterFired, 1);
}

TEST_F(ScrollKeys, TabNeverMovesTheFocusOut)
{
    // Gives Tab another widget to go to; with the view alone, the focus would stay put in any
    // case.
    QLineEdit other(&host.window);
    other.setGeometry(0, 0, 50, 20);
    other.show();
    view.setFocus();
    Flush();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}) {
        QTest::keyClick(&view, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_TRUE(view.hasFocus()) << key;
    }
    other.setParent(nullptr);
}

TEST_F(ScrollKeys, KeysAimedAtAWindowInsideTheViewScrollIt)
{
    QLineEdit inside(&view);
    inside.setGeometry(10, 10, 80, 20);
    inside.show();
    inside.setFocus();
    StartAt({0, 0});
    QTest::keyClick(&inside, Qt::Key_Down);
    QTest::keyClick(&inside, Qt::Key_Tab);
    // Down adds a line of 16 vertically and Tab a page of 100 sideways, though both were sent to
    // the child, which keeps the focus.
    EXPECT_EQ(view.GetScrollPosition(), QPoint(100, 16));
    EXPECT_TRUE(inside.hasFocus());
}

TEST_F(ScrollKeys, AClickGivesTheViewTheFocus)
{
    QLineEdit other(&host.window);
    other.setGeometry(0, 0, 50, 20);
    other.show();
    other.setFocus();
    Flush();
    ASSERT_FALSE(view.hasFocus());
    // The point lies clear of the line edit, which covers just the top left 50 x 20.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(view.hasFocus());
    other.setParent(nullptr);
}

} // namespace
