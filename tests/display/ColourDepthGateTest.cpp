/*
 * Checks when start-up may go on: RunColourDepthGate returns true to continue and false to end.
 * Each test sets up a fake display, queues one ModalScript step per window it expects, runs the
 * gate, and then looks at the return value, the windows met and the modes applied. The steps run
 * while the gate is blocked in a modal window, so they must be queued before the call.
 */
#include "display/ColourDepthGate.h"

#include "DialogDriving.h"
#include "FakeDisplayModes.h"
#include "ModalScript.h"

#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// At 8 bits the dialog offers modes[1] and modes[2]: modes[0] repeats the current mode and
// modes[3] has another size. The suggestion is modes[2], the deeper of the two.
FakeDisplayModes displayAtDepth(std::uint32_t bits)
{
    FakeDisplayModes fake;
    fake.current = displayMode(1280, 1024, bits, 75, 100);
    fake.modes = {displayMode(1280, 1024, bits, 75, 100), displayMode(1280, 1024, 16, 60, 1),
                  displayMode(1280, 1024, 32, 75, 2), displayMode(1024, 768, 32, 75, 3)};
    return fake;
}

// Hidden top-level widgets may still exist, so only visible ones count.
bool noWindowLeft()
{
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return false;
    }
    return true;
}

TEST(ColourDepthGate, OnlyADisplayOf256ColoursOrFewerShowsTheDialog)
{
    struct Row {
        std::uint32_t bits;
        bool showsDialog;
    };
    // The limit lies between 8 bits, which is 256 colours, and 9.
    const Row rows[] = {{1, true}, {4, true}, {8, true}, {9, false}, {15, false}, {16, false}, {24, false}, {32, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        FakeDisplayModes fake = displayAtDepth(row.bits);
        // When no dialog opens, the step is simply left over and handled stays 0.
        ModalScript script({clickCancel});
        const bool goesOn = RunColourDepthGate(fake);
        EXPECT_EQ(script.handled(), row.showsDialog ? 1 : 0);
        EXPECT_EQ(goesOn, !row.showsDialog) << "cancelled when shown";
        EXPECT_TRUE(fake.applied.empty());
    }
}

TEST(ColourDepthGate, AnUnreadableModeLetsStartUpGoOn)
{
    // With current left empty, currentMode reports failure, so the gate has no depth to judge.
    FakeDisplayModes fake;
    ModalScript script({});
    EXPECT_TRUE(RunColourDepthGate(fake));
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_TRUE(fake.applied.empty());
}

TEST(ColourDepthGate, CancelEscapeAndTheCloseBoxEndStartUpBeforeAnyWindow)
{
    struct Way {
        const char* what;
        void (*leave)(QWidget*);
    };
    const Way ways[] = {{"Cancel", clickCancel}, {"Escape", pressEscape}, {"close box", closeBox}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        FakeDisplayModes fake = displayAtDepth(8);
        // Becomes null once the widget is destroyed, so the check after the run tells a destroyed
        // dialog from one that is only hidden.
        QPointer<QWidget> dialog;
        ModalScript script({[&](QWidget* modal) {
            dialog = modal;
            way.leave(modal);
        }});
        EXPECT_FALSE(RunColourDepthGate(fake));
        EXPECT_EQ(script.handled(), 1);
        EXPECT_EQ(script.unexpected(), 0) << "no message follows";
        EXPECT_TRUE(fake.applied.empty());
        EXPECT_TRUE(dialog.isNull()) << "the dialog is gone before start-up ends";
        EXPECT_TRUE(noWindowLeft());
    }
}

struct ShownMessage {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts as true, so a message that was never read fails the check that it has no owner.
    bool hasOwner = true;
    QMessageBox::StandardButtons buttons;
};

// A modal window that is not a message box leaves the defaults, whose empty text matches no
// expected message.
ShownMessage readMessage(QWidget* modal)
{
    ShownMessage shown;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown.text = box->text();
        shown.caption = box->windowTitle();
        shown.icon = box->icon();
        shown.hasOwner = box->parentWidget() != nullptr;
        shown.buttons = box->standardButtons();
    }
    return shown;
}

TEST(ColourDepthGate, ActsOnEachAnswerOfTheModeChange)
{
    struct Row {
        int result;
        const char* message; // null: no message box
        QMessageBox::Icon icon;
        bool goesOn;
    };
    // A message and the end of start-up do not always go together: DISP_CHANGE_BADPARAM shows an
    // error and still goes on. DISP_CHANGE_NOTUPDATED and results outside the named ones, such as
    // 2 or -6, go on without a word.
    const Row rows[] = {
        {DISP_CHANGE_SUCCESSFUL, nullptr, QMessageBox::NoIcon, true},
        {DISP_CHANGE_RESTART, "The computer must be restarted in order for the graphics mode to work.",
         QMessageBox::Information, false},
        {DISP_CHANGE_FAILED, "The display driver failed the specified graphics mode.", QMessageBox::Critical, false},
        {DISP_CHANGE_BADMODE, "The graphics mode is not supported.", QMessageBox::Critical, false},
        {DISP_CHANGE_NOTUPDATED, nullptr, QMessageBox::NoIcon, true},
        {DISP_CHANGE_BADFLAGS, "An invalid set of flags was passed in.", QMessageBox::Critical, false},
        {DISP_CHANGE_BADPARAM,
         "An invalid parameter was passed in. This can include an invalid flag or combination of flags.",
         QMessageBox::Critical, true},
        {2, nullptr, QMessageBox::NoIcon, true},
        {-6, nullptr, QMessageBox::NoIcon, true},
        {INT32_MIN, nullptr, QMessageBox::NoIcon, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result);
        FakeDisplayModes fake = displayAtDepth(8);
        fake.applyResult = row.result;
        ShownMessage shown;
        // The second step is queued for every row. A message box where none belongs would
        // therefore use it up, and shows as a handled count of 2 instead of 1, not as an
        // unexpected window.
        ModalScript script({clickOk, [&](QWidget* modal) {
                                shown = readMessage(modal);
                                modal->close();
                            }});

        EXPECT_EQ(RunColourDepthGate(fake), row.goesOn);
        ASSERT_EQ(fake.applied.size(), 1u);
        EXPECT_EQ(fake.applied[0], fake.modes[2]) << "the suggested record, whole";
        EXPECT_EQ(script.handled(), row.message ? 2 : 1);
        EXPECT_EQ(script.unexpected(), 0);
        if (row.message) {
            EXPECT_EQ(shown.text, row.message);
            EXPECT_EQ(shown.caption, "Change Resolution");
            EXPECT_EQ(shown.icon, row.icon);
            EXPECT_FALSE(shown.hasOwner);
            EXPECT_EQ(shown.buttons, QMessageBox::Ok);
        }
        EXPECT_TRUE(noWindowLeft());
    }
}

TEST(ColourDepthGate, NeverAppliesWhenNoModeIsOffered)
{
    FakeDisplayModes fake;
    fake.current = displayMode(1280, 1024, 8, 60);
    // Neither mode can be offered: one is the current mode itself, the other has a different size.
    fake.modes = {*fake.current, displayMode(1024, 768, 32, 60)};
    ModalScript script({[](QWidget* modal) {
        // OK has no effect without a mode to take, so Cancel is what ends the run.
        clickOk(modal);
        clickCancel(modal);
    }});
    EXPECT_FALSE(RunColourDepthGate(fake));
    EXPECT_TRUE(fake.applied.empty());
    EXPECT_EQ(script.unexpected(), 0);
}

} // namespace
