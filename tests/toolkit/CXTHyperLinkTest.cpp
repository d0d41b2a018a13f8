/*
 * Exercises the link widget with synthetic mouse and key events, and with its accessible
 * interface, and looks at which addresses come out at QDesktopServices. The fixture's recorder
 * takes over the https and http schemes, so an opened link ends up in a list instead of a browser.
 * Events go through sendEvent, which returns after the widget has handled them, so a test can read
 * the list straight away. Each test gets a new recorder and a new link, so the list starts empty.
 */
#include "toolkit/CXTHyperLink.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's handler of web addresses while a test runs.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls the handler by its name through the meta-object, so open has to stay
    // a slot of a Q_OBJECT class with exactly that name.
    UrlRecorder()
    {
        for (const char* scheme : {"https", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Handlers are registered for the whole process. Without this, the next opened address would
    // be sent to a destroyed object.
    ~UrlRecorder() override
    {
        for (const char* scheme : {"https", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Repeats are kept, so a link that opens twice on one click shows up as two entries.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // Qt's held buttons describe the state after the event: a press already includes its button, a
    // release no longer does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The default point lies inside the fixture's link, which is 200 by 20.
void click(QWidget* widget, Qt::MouseButton button, QPoint at = {10, 10})
{
    sendMouse(widget, QEvent::MouseButtonPress, button, at);
    sendMouse(widget, QEvent::MouseButtonRelease, button, at);
}

void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

const QString kTarget = QStringLiteral("https://www.example.org/lumora/");

// The recorder is declared before the link, so its handlers are in place before the link exists
// and until after it is gone.
class CXTHyperLinkTest : public ::testing::Test {
protected:
    CXTHyperLinkTest() : link(QStringLiteral("Visit the home page"))
    {
        link.resize(200, 20);
        link.SetURL(kTarget);
        link.show();
    }
    UrlRecorder recorder;
    CXTHyperLink link;
};

// The link draws in the link colour, underlined, and marks the keyboard
// focus, so a Tab stop where Enter opens a page is never invisible.
TEST_F(CXTHyperLinkTest, ShowsItsTextAsALinkAndMarksTheFocus)
{
    // Focus needs an active window, so this test builds one of its own; the window deletes both
    // children as their parent.
    QWidget window;
    CXTHyperLink* inWindow = new CXTHyperLink(QStringLiteral("Visit the home page"), &window);
    inWindow->setGeometry(10, 10, 200, 24);
    auto* other = new QLabel(QStringLiteral("other"), &window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(10, 40, 100, 20);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::OtherFocusReason);

    const QImage unfocused = inWindow->grab().toImage();
    const QColor link = inWindow->palette().color(QPalette::Link);
    // Only exact matches count, so pixels blended at the edges of letters add nothing.
    int linkPixels = 0;
    for (int y = 0; y < unfocused.height(); ++y)
        for (int x = 0; x < unfocused.width(); ++x)
            linkPixels += unfocused.pixelColor(x, y) == link;
    EXPECT_GT(linkPixels, 100) << "text and underline in the link colour";

    inWindow->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(inWindow->hasFocus());
    EXPECT_NE(inWindow->grab().toImage(), unfocused) << "the focus shows";
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(inWindow->grab().toImage(), unfocused) << "and goes with it";
}

TEST_F(CXTHyperLinkTest, AClickOpensTheTargetOnce)
{
    click(&link, Qt::LeftButton);
    // This must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.front(), QUrl(kTarget));
}

TEST_F(CXTHyperLinkTest, OnlyAWholeLeftClickOnTheLinkOpensIt)
{
    click(&link, Qt::RightButton);
    click(&link, Qt::MiddleButton);
    // Pressed on the link, let go beside it: the user changed their mind.
    sendMouse(&link, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    // At x 250 the release is past the link's width of 200. It must also end the press: otherwise
    // the next release, back at x 10, would complete a click.
    sendMouse(&link, QEvent::MouseButtonRelease, Qt::LeftButton, {250, 10});
    // Let go on the link without having pressed there.
    sendMouse(&link, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(CXTHyperLinkTest, TheKeyboardOpensItToo)
{
    for (const int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A})
        pressKey(&link, key);
    // Four keys are sent and three open the link: Space, Return and Enter. The letter A must do
    // nothing.
    EXPECT_EQ(recorder.opened.size(), 3);
}

TEST_F(CXTHyperLinkTest, NoTargetNothingOpens)
{
    // Each target replaces the valid one from the fixture, so an address left over from before
    // would show as an opening.
    for (const QString& target : {QString(), QStringLiteral("not an address"), QStringLiteral("relative/page.html")}) {
        link.SetURL(target);
        click(&link, Qt::LeftButton);
    }
    EXPECT_TRUE(recorder.opened.isEmpty());
}

// To assistive technology the link is a link, named by its text and
// described by its address, whose press action opens it.
TEST_F(CXTHyperLinkTest, IsALinkWithAPressActionForAssistiveTechnology)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_TRUE(accessible->state().linked);
    EXPECT_TRUE(accessible->state().focusable);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Visit the home page"));
    EXPECT_EQ(accessible->text(QAccessible::Description), kTarget);

    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    // value(0) gives an empty string for an empty list, so a link without actions fails here
    // instead of reading out of bounds.
    ASSERT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()), QStringList{"Return"});
    // Merely asking for the role, texts and actions must not open anything; only doAction may.
    EXPECT_TRUE(recorder.opened.isEmpty());
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(kTarget)});
}

} // namespace

#include "CXTHyperLinkTest.moc"
