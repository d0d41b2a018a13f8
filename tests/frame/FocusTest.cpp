// Activating the frame again gives the keyboard focus back to the control
// that had it when the frame was left, so the scroll keys act at once after
// the user has been in another window.
#include "BrowsingFixture.h"

#include <QApplication>
#include <QLineEdit>

namespace {

struct FocusReturn : BrowsingFixture {
    QLineEdit otherWindow;

    // Another window of the desktop is activated, then the frame again.
    void leaveAndComeBack()
    {
        otherWindow.show();
        otherWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow));
        ASSERT_FALSE(frame->isActiveWindow());
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
};

TEST_F(FocusReturn, TheViewThatHadTheFocusScrollsAtOnceAfterComingBack)
{
    makePicture(QStringLiteral("big.png"), {2000, 1500});
    openThroughDialog(path(QStringLiteral("big.png")));
    view().SetZoom(300);
    ASSERT_TRUE(view().hasFocus());

    leaveAndComeBack();
    EXPECT_TRUE(view().hasFocus());
    const QPoint before = view().GetScrollPosition();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(view().GetScrollPosition(), before + QPoint(0, 16));
}

TEST_F(FocusReturn, TheControlThatHadTheFocusGetsItBackThePaneWhenNoneHad)
{
    // No control has had the focus yet: the pane takes it.
    EXPECT_TRUE(frame->pane().hasFocus());

    makePicture(QStringLiteral("a.png"));
    openThroughDialog(path(QStringLiteral("a.png")));
    for (QWidget* control : {static_cast<QWidget*>(&frame->pane()), static_cast<QWidget*>(&view())}) {
        control->setFocus();
        leaveAndComeBack();
        EXPECT_TRUE(control->hasFocus()) << control->metaObject()->className();
    }
}

// The Open dialog is answered while the frame is not active: the view the
// open gives the focus to keeps it as the frame becomes active again.
TEST_F(FocusReturn, AnOpenWhileAnotherWindowIsActiveLeavesTheViewTheFocus)
{
    makePicture(QStringLiteral("a.png"));
    frame->pane().setFocus();
    otherWindow.show();
    otherWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow));
    openThroughDialog(path(QStringLiteral("a.png")));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    EXPECT_TRUE(view().hasFocus());
}

} // namespace
