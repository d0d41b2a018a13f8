/*
 * Drives the shown main window through Qt's menu bar and synthetic key presses, and checks what
 * the status bar pane reads and that two keys trigger nothing. Both tests show the frame first and
 * wait for the window system, since open menus and key focus depend on it.
 */
#include "FrameFixture.h"

#include "toolkit/CXTStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using StatusAndKeys = FrameFixture;

namespace {

QMenu* topMenu(CPictalFrame& frame, int index)
{
    return frame.menuBar()->actions().at(index)->menu();
}

} // namespace

TEST_F(StatusAndKeys, StatusPaneShowsReadyPromptsAndBlankWhileAMenuIsOpen)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(frame->statusBarPane().paneText(), QStringLiteral("Ready"));

    const struct {
        int menu;
        std::uint16_t id;
        // Empty means the pane must go blank for this item, not fall back to Ready.
        const char* prompt;
    } cases[] = {
        {0, 57665, "Quit the application; prompts to save documents"},
        {1, 59392, "Show or hide the toolbar"},
        {1, 59393, "Show or hide the status bar"},
        {0, 57601, ""},
        {2, 32773, ""},
    };
    for (const auto& c : cases) {
        QMenu* menu = topMenu(*frame, c.menu);
        frame->menuBar()->setActiveAction(frame->menuBar()->actions().at(c.menu));
        ASSERT_TRUE(menu->isVisible()) << c.id;
        menu->setActiveAction(action(c.id));
        EXPECT_EQ(frame->statusBarPane().paneText(), QString::fromLatin1(c.prompt)) << c.id;
        menu->hide();
        EXPECT_EQ(frame->statusBarPane().paneText(), QStringLiteral("Ready")) << c.id;
    }
}

TEST_F(StatusAndKeys, F1AndAltOAreLabelsOnly)
{
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The spies must exist before the keys are sent, since a spy counts only signals emitted after
    // its construction. Only actions found under the router are watched; the popup and modal
    // checks catch menus and dialogs opened another way.
    for (QAction* a : frame->router().findChildren<QAction*>())
        spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));

    QTest::keyClick(frame.get(), Qt::Key_F1);
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::AltModifier);
    QApplication::processEvents();

    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
