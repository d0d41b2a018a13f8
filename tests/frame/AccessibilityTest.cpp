#include "FrameFixture.h"

#include "toolkit/CXTToolBar.h"
#include "viewing/CPicturePane.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

struct ItemName {
    QString name;
    QString keys;
};

// What assistive technology reads of each item of a menu and its submenus:
// the name and the keys (which the bridge gives as the key binding).
void collectItems(QAccessibleInterface* menu, std::vector<ItemName>& items)
{
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        if (item->role() == QAccessible::Separator)
            continue;
        items.push_back({item->text(QAccessible::Name), item->text(QAccessible::Accelerator)});
        if (item->childCount() > 0)
            collectItems(item->child(0), items);
    }
}

using Accessibility = FrameFixture;

TEST_F(Accessibility, MenuItemsAreNamedByTheirLabelWithTheKeysAsTheirBinding)
{
    std::vector<ItemName> items;
    for (QAction* top : frame->menuBar()->actions())
        collectItems(QAccessible::queryAccessibleInterface(top->menu()), items);

    ASSERT_EQ(items.size(), 31u);
    const std::map<QString, QString> withKeys = {{"Open...", "Alt+O"}, {"Exit", "Alt+F4"}, {"Online Help", "F1"}};
    for (const ItemName& item : items) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_FALSE(item.name.isEmpty());
        EXPECT_FALSE(item.name.contains(u'\t'));
        EXPECT_FALSE(item.name.contains(u'&'));
        // Other items get Qt's hint of their access key.
        if (const auto keys = withKeys.find(item.name); keys != withKeys.end())
            EXPECT_EQ(item.keys, keys->second);
    }
}

TEST_F(Accessibility, ToolbarButtonsAreNamedByTheirLabels)
{
    QStringList names;
    for (QToolButton* button : frame->toolBar().findChildren<QToolButton*>()) {
        if (button->defaultAction())
            names << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{"Open", "Previous", "Next", "Online Help"}));
}

// What a screen reader meets beside the menus: the bars and the pane that
// has the focus when the frame is activated again.
TEST_F(Accessibility, BarsAndPaneHaveNames)
{
    const auto nameOf = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    EXPECT_EQ(nameOf(&frame->toolBar()), "Toolbar");
    EXPECT_EQ(nameOf(frame->statusBar()), "Status Bar");
    EXPECT_EQ(nameOf(&frame->pane()), "Picture pane");
    QStringList unnamed;
    for (QToolButton* button : frame->toolBar().findChildren<QToolButton*>()) {
        if (nameOf(button).isEmpty())
            unnamed << button->objectName();
    }
    EXPECT_EQ(unnamed, QStringList{});
}

TEST_F(Accessibility, F10OpensTheFirstMenu)
{
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_F10);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, frame->menuBar()->actions().constFirst()->menu());
    popup->close();
}

} // namespace
