/*
 * Runs the RandR mode source against a private Xorg server that can really switch modes. The
 * fixture opens the source on that server; each test takes its records from the source's own list,
 * passes them to apply() and reads the outcome back. The size is also read over a separate X
 * connection, so the source's word is not the only evidence of a switch.
 */
#include "platform/display/RandrDisplayModes.h"

#include "DisplayModeList.h"

#include "RootWindowSize.h"
#include "support/TestXServer.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplayMode;

// Returns the first match as a pointer into the list, so the list must outlive it unchanged; null
// when nothing matches. Rates compare in whole hertz: the 70.07 mode is looked for as 70.
const DisplayMode* findMode(const std::vector<DisplayMode>& list, std::uint32_t width, std::uint32_t height,
                            std::uint32_t hertz)
{
    for (const DisplayMode& mode : list) {
        if (mode.width == width && mode.height == height && mode.frequency == hertz)
            return &mode;
    }
    return nullptr;
}

// Xorg's dummy driver is a real server with the VESA modes and their
// timings; unlike Xvfb it switches modes, so the change path runs for real.
class RandrDisplayModesOnDummyXorg : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // use modes without a null check.
        if (!server.running())
            GTEST_SKIP() << "Xorg with the dummy driver is not available";
        modes = platform::RandrDisplayModes::open(server.name().c_str());
        ASSERT_NE(modes, nullptr);
    }

    // Declared before modes and so destroyed after it: the source goes while its server still
    // exists.
    TestXServer server{TestXServer::DummyXorg{24}};
    std::unique_ptr<platform::RandrDisplayModes> modes;
};

TEST_F(RandrDisplayModesOnDummyXorg, ListsTheOutputsModesWithRatesFromTheirTimings)
{
    DisplayMode current;
    ASSERT_TRUE(modes->currentMode(current));
    EXPECT_EQ(current.width, 1024u);
    EXPECT_EQ(current.height, 768u);
    EXPECT_EQ(current.bitsPerPixel, 24u);

    const std::vector<DisplayMode> list = listModes(*modes);
    // The VESA 1024x768 family: 60.00, 70.07, 75.03 and 85.00 hertz.
    for (const std::uint32_t hertz : {60u, 70u, 75u, 85u})
        EXPECT_NE(findMode(list, 1024, 768, hertz), nullptr) << hertz << " Hz";
    EXPECT_NE(findMode(list, 800, 600, 60), nullptr);
    // Equality with a list entry is what lets a caller save the current mode and later find or
    // apply it as a listed one.
    EXPECT_NE(std::find(list.begin(), list.end(), current), list.end());
    for (const DisplayMode& mode : list)
        EXPECT_EQ(mode.bitsPerPixel, 24u);
}

TEST_F(RandrDisplayModesOnDummyXorg, SwitchesRateAndSizeAndTheScreenFollows)
{
    const std::vector<DisplayMode> list = listModes(*modes);
    DisplayMode original;
    ASSERT_TRUE(modes->currentMode(original));

    struct Step {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t hertz;
    };
    // From 800x600 at 60 to 72 hertz only the rate changes, which the root window's size cannot
    // show; the steps on either side change the size as well.
    const Step steps[] = {{1024, 768, 60}, {800, 600, 60}, {800, 600, 72}, {1024, 768, 85}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.width << "x" << step.height << " at " << step.hertz);
        const DisplayMode* target = findMode(list, step.width, step.height, step.hertz);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(modes->apply(*target), platform::DISP_CHANGE_SUCCESSFUL);
        DisplayMode now;
        ASSERT_TRUE(modes->currentMode(now));
        EXPECT_EQ(now, *target);
        EXPECT_EQ(RootWindowSize(server.name()), std::make_pair(step.width, step.height));
    }
}

TEST_F(RandrDisplayModesOnDummyXorg, ARefusedRecordLeavesTheModeAlone)
{
    DisplayMode current;
    ASSERT_TRUE(modes->currentMode(current));
    const std::vector<DisplayMode> list = listModes(*modes);
    const DisplayMode* other = findMode(list, 800, 600, 60);
    ASSERT_NE(other, nullptr);

    DisplayMode wrongSize = *other;
    wrongSize.width = 1024; // another mode's id under this mode's size
    EXPECT_EQ(modes->apply(wrongSize), platform::DISP_CHANGE_BADMODE);
    DisplayMode deeper = *other;
    deeper.bitsPerPixel = 32;
    EXPECT_EQ(modes->apply(deeper), platform::DISP_CHANGE_BADMODE);

    // A refusal must come before anything is switched, so the mode read now still equals the one
    // read at the start.
    DisplayMode after;
    ASSERT_TRUE(modes->currentMode(after));
    EXPECT_EQ(after, current);
}

} // namespace
