#include "display/ColourDepthGate.h"
#include "platform/RandrDisplayModes.h"

#include "DialogDriving.h"
#include "ModalScript.h"
#include "support/TestXServer.h"

#include <gtest/gtest.h>

namespace {

// The real RandR layer on a real X server; the dialog itself runs wherever
// the tests' Qt runs, since the layer holds a connection of its own.
TEST(ColourDepthGateOnXvfb, LetsStartUpThroughAtDepth24)
{
    TestXServer server(TestXServer::Xvfb{"1280x1024x24"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
    ASSERT_NE(modes, nullptr);
    ModalScript script({});
    EXPECT_TRUE(RunColourDepthGate(*modes));
    EXPECT_EQ(script.unexpected(), 0);
}

// An X server cannot change its depth, so at 8 bits nothing deeper exists.
TEST(ColourDepthGateOnXvfb, AtDepth8OffersNothingAndCancelEndsStartUp)
{
    TestXServer server(TestXServer::Xvfb{"1280x1024x8"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
    ASSERT_NE(modes, nullptr);
    DialogView view;
    ModalScript script({[&](QWidget* modal) {
        view = look(modal);
        clickCancel(modal);
    }});
    EXPECT_FALSE(RunColourDepthGate(*modes));
    EXPECT_EQ(script.handled(), 1);
    EXPECT_EQ(view.current, QStringList({"1280 pixels", "1024 pixels", "8-bit", "0 Hertz"}));
    EXPECT_EQ(view.suggested, QStringList({"0 pixels", "0 pixels", "0-bit", "0 Hertz"}));
    EXPECT_TRUE(view.items.isEmpty());
}

} // namespace
