/*
 * Checks the dialog against a live X server through the RandR layer. One modal run picks an entry
 * by its text and presses OK; the test then applies the chosen mode itself and reads it back from
 * the server. Where the server cannot run, the test skips.
 */
#include "display/ChangeResolutionDialog.h"
#include "platform/display/RandrDisplayModes.h"

#include "DialogDriving.h"
#include "ModalScript.h"
#include "support/TestXServer.h"

#include <gtest/gtest.h>

namespace {

// The dialog over the real RandR layer of a server that can switch modes:
// what it lists is what the server offers, and what OK takes, the server applies.
TEST(ChangeResolutionDialogOnDummyXorg, OffersTheServersModesAndTheChosenOneApplies)
{
    TestXServer server(TestXServer::DummyXorg{24});
    if (!server.running())
        GTEST_SKIP() << "Xorg with the dummy driver is not available";
    const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
    ASSERT_NE(modes, nullptr);

    CChangeResolutionDialog dialog(*modes);
    DialogView view;
    ModalScript script({[&](QWidget* modal) {
        view = look(modal);
        // The text must match to the letter, with two spaces before a two-digit rate: findText
        // gives -1 for an unlisted text, and that would clear the selection.
        modeList(modal)->setCurrentIndex(modeList(modal)->findText("1024 x 768, 24-bit  60 Hertz"));
        clickOk(modal);
    }});
    ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);

    EXPECT_EQ(view.current, QStringList({"1024 pixels", "768 pixels", "24-bit", "85 Hertz"}));
    EXPECT_EQ(view.items, QStringList({"1024 x 768, 24-bit  60 Hertz", "1024 x 768, 24-bit  70 Hertz",
                                       "1024 x 768, 24-bit  75 Hertz", "1024 x 768, 24-bit  85 Hertz"}));
    EXPECT_EQ(view.suggested, QStringList({"1024 pixels", "768 pixels", "24-bit", "85 Hertz"}));
    // Item 3 is the 85 Hertz mode already running, so the 60 Hertz picked above makes the switch
    // visible.
    EXPECT_EQ(view.selected, 3);

    ASSERT_TRUE(dialog.chosenMode());
    EXPECT_EQ(modes->apply(*dialog.chosenMode()), platform::DISP_CHANGE_SUCCESSFUL);
    platform::DisplayMode now;
    ASSERT_TRUE(modes->currentMode(now));
    EXPECT_EQ(now, *dialog.chosenMode());
    EXPECT_EQ(now.frequency, 60u);
}

} // namespace
