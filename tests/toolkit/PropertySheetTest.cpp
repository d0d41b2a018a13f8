#include "toolkit/CXTHyperLink.h"
#include "toolkit/PropertySheet.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A sheet of two pages, a link on the first and a list on the second, shown
// and active as the keyboard finds it.
class KeyboardSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        link = new CXTHyperLink(QStringLiteral("Visit the home page"), first);
        link->setGeometry(10, 10, 150, 20);
        list = new QTreeWidget(second);
        list->setGeometry(10, 10, 150, 80);
        sheet.AddPage(first);
        sheet.AddPage(second);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    }

    PropertySheet sheet{QStringLiteral("Sheet"), nullptr};
    PropertyPage* first = new PropertyPage(QStringLiteral("First"), 120, 80);
    PropertyPage* second = new PropertyPage(QStringLiteral("Second"), 120, 80);
    CXTHyperLink* link = nullptr;
    QTreeWidget* list = nullptr;
};

// Pages switch from any control with the keys of every tabbed dialog, round
// the end, and the tabs take the focus so the new page is announced.
TEST_F(KeyboardSheet, PageKeysSwitchPagesFromAnyControl)
{
    QWidget* ok = sheet.findChild<QPushButton*>(QStringLiteral("1"));
    const struct {
        QWidget* from;
        QKeyCombination keys;
        int page;
    } cases[] = {
        {ok, Qt::CTRL | Qt::Key_Tab, 1},
        {list, Qt::CTRL | Qt::Key_PageDown, 0},
        {link, Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, 1},
        {ok, Qt::CTRL | Qt::Key_PageUp, 0},
        {ok, Qt::CTRL | Qt::Key_PageDown, 1},
        {list, Qt::CTRL | Qt::Key_PageUp, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.keys).toString().toStdString());
        c.from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.from->hasFocus());
        QTest::keyClick(c.from, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(sheet.tabs()->currentIndex(), c.page);
        EXPECT_TRUE(sheet.tabs()->tabBar()->hasFocus());
    }
}

// Dialog keys go where the focus is: it shows before the first Tab.
TEST_F(KeyboardSheet, ShowsTheFocusFromTheStart)
{
    EXPECT_TRUE(sheet.testAttribute(Qt::WA_KeyboardFocusChange));
}

TEST_F(KeyboardSheet, PagesAreNamedByTheirCaptions)
{
    EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name), QStringLiteral("First"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(second)->text(QAccessible::Name), QStringLiteral("Second"));
}

} // namespace
