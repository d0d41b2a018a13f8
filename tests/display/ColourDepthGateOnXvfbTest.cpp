#include "display/ColourDepthGate.h"
#include "platform/display/RandrDisplayModes.h"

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

// An X server cannot change its depth, and Qt draws nothing on its 8-bit
// colour-mapped visual: no dialog, the sentence on standard error, and
// start-up ends as after Cancel.
TEST(ColourDepthGateOnXvfb, AtDepth8SaysWhyOnStandardErrorAndEndsStartUp)
{
    TestXServer server(TestXServer::Xvfb{"1280x1024x8"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
    ASSERT_NE(modes, nullptr);
    EXPECT_FALSE(modes->canDrawWindows());
    ModalScript script({});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunColourDepthGate(*modes));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_NE(said.find("Your computer is currently running in 8-bit color mode."), std::string::npos) << said;
}

} // namespace
