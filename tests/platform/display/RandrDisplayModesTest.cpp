/*
 * Checks the RandR mode source on private Xvfb servers, and beside it the plain X11 source that
 * serves where RandR is absent. The parameterised tests run once for each depth: they read the
 * current mode, compare it with the list and try to apply it and altered copies of it. The
 * remaining tests ask both sources whether windows can be drawn at a given depth and visual class,
 * and check that open() gives null without a server.
 */
#include "platform/display/RandrDisplayModes.h"
#include "platform/display/X11ScreenDisplayModes.h"

#include "DisplayModeList.h"

#include "support/TestXServer.h"

#include <gtest/gtest.h>

namespace {

using platform::DisplayMode;

// The members a record must mark as filled in. The frequency bit is expected even though Xvfb's
// rate reads 0, so a set bit does not promise a known rate.
constexpr std::uint32_t allFields =
    platform::DM_PELSWIDTH | platform::DM_PELSHEIGHT | platform::DM_BITSPERPEL | platform::DM_DISPLAYFREQUENCY;

// The depth repeats the last number of the screen string; the tests compare modes with it and the
// suite's name suffix is made from it.
struct RandrServer {
    const char* screen;
    std::uint32_t depth;
};

class RandrDisplayModesOnXvfb : public testing::TestWithParam<RandrServer> {};

// Xvfb offers one mode per screen, with no timings (so 0 hertz), and can
// switch to no other: these checks are what a virtual server can show.
TEST_P(RandrDisplayModesOnXvfb, ReadsTheRealCurrentModeAndItsList)
{
    TestXServer server(TestXServer::Xvfb{GetParam().screen});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
    ASSERT_NE(modes, nullptr);

    DisplayMode current;
    ASSERT_TRUE(modes->currentMode(current));
    EXPECT_EQ(current.width, 1280u);
    EXPECT_EQ(current.height, 1024u);
    EXPECT_EQ(current.bitsPerPixel, GetParam().depth);
    EXPECT_EQ(current.frequency, 0u);
    EXPECT_EQ(current.fields, allFields);
    // The id must not be 0, because apply() refuses a record that carries 0 as having no mode id.
    EXPECT_NE(current.backendId, 0u);

    const std::vector<DisplayMode> list = listModes(*modes);
    ASSERT_FALSE(list.empty());
    EXPECT_NE(std::find(list.begin(), list.end(), current), list.end()) << "the current mode is one of the list";
    for (const DisplayMode& mode : list)
        EXPECT_EQ(mode.bitsPerPixel, GetParam().depth) << "an X server keeps its depth";
    // Listing again from number 0 must not carry on from where the first pass ended.
    EXPECT_EQ(listModes(*modes), list) << "number 0 starts a fresh, equal list";
}

TEST_P(RandrDisplayModesOnXvfb, AppliesTheCurrentModeAndRefusesStrangers)
{
    TestXServer server(TestXServer::Xvfb{GetParam().screen});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
    ASSERT_NE(modes, nullptr);
    DisplayMode current;
    ASSERT_TRUE(modes->currentMode(current));

    EXPECT_EQ(modes->apply(current), platform::DISP_CHANGE_SUCCESSFUL);

    struct Stranger {
        const char* what;
        void (*edit)(DisplayMode&);
    };
    // Each row spoils one member of an otherwise valid record, so an id that matches is not
    // enough: size, depth and rate must agree with it too. The depth row picks 24 when the mode
    // has 8 and 8 otherwise, so it differs from the current depth under both parameters.
    const Stranger strangers[] = {
        {"unknown mode id", [](DisplayMode& m) { m.backendId = 0x7fffffff; }},
        {"no mode id", [](DisplayMode& m) { m.backendId = 0; }},
        {"id of the mode but another width", [](DisplayMode& m) { m.width = 640; }},
        {"id of the mode but another depth", [](DisplayMode& m) { m.bitsPerPixel = m.bitsPerPixel == 8 ? 24 : 8; }},
        {"id of the mode but another rate", [](DisplayMode& m) { m.frequency = 75; }},
    };
    for (const Stranger& stranger : strangers) {
        DisplayMode other = current;
        stranger.edit(other);
        EXPECT_EQ(modes->apply(other), platform::DISP_CHANGE_BADMODE) << stranger.what;
    }
    DisplayMode after;
    ASSERT_TRUE(modes->currentMode(after));
    EXPECT_EQ(after, current) << "nothing refused changes the screen";
}

INSTANTIATE_TEST_SUITE_P(Depths, RandrDisplayModesOnXvfb,
                         testing::Values(RandrServer{"1280x1024x24", 24}, RandrServer{"1280x1024x8", 8}),
                         [](const testing::TestParamInfo<RandrServer>& info) {
                             // Yields Depth24 and Depth8; gtest requires these suffixes to be
                             // unique and free of punctuation.
                             return "Depth" + std::to_string(info.param.depth);
                         });

// Qt paints on true colour deeper than 8 bits; at 8 bits nothing, whatever
// the visual. A server without RandR is judged the same way, with the
// depth the server gives.
TEST(X11DisplayModes, TellWhetherWindowsCanBeDrawnWithRandrOrWithout)
{
    struct Row {
        const char* screen;
        const char* visualClass; // Xvfb -cc: 1 GrayScale, 3 PseudoColor, 4 TrueColor
        bool draws;
    };
    // The 8-bit TrueColor row shows that the visual class alone does not decide: the same class
    // draws at 16 and 24 bits.
    const Row rows[] = {
        {"640x480x8", "3", false}, {"640x480x8", "1", false}, {"640x480x8", "4", false},
        {"640x480x16", "4", true}, {"640x480x24", "4", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.screen) + " class " + row.visualClass);
        TestXServer server(TestXServer::Xvfb{row.screen, {"-cc", row.visualClass}});
        if (!server.running())
            GTEST_SKIP() << "Xvfb is not installed";
        const auto modes = platform::RandrDisplayModes::open(server.name().c_str());
        ASSERT_NE(modes, nullptr);
        EXPECT_EQ(modes->canDrawWindows(), row.draws);

        TestXServer withoutRandr(TestXServer::Xvfb{row.screen, {"-cc", row.visualClass, "-extension", "RANDR"}});
        // The first server has already shown that Xvfb is installed, so a failure to start here is
        // an error and no reason to skip.
        ASSERT_TRUE(withoutRandr.running());
        // First: a server whose last client leaves resets, refusing
        // connections meanwhile.
        const auto screen = platform::X11ScreenDisplayModes::open(withoutRandr.name().c_str());
        ASSERT_NE(screen, nullptr);
        // The server is up and has a client, so null here can only come from the lack of RandR,
        // unlike the null for an absent server.
        ASSERT_EQ(platform::RandrDisplayModes::open(withoutRandr.name().c_str()), nullptr);
        EXPECT_EQ(screen->canDrawWindows(), row.draws) << "without RandR";
        DisplayMode current;
        ASSERT_TRUE(screen->currentMode(current));
        // Puts the mode back into the form the server was started with, such as 640x480x16, to
        // compare width, height and depth in one go.
        EXPECT_EQ(std::to_string(current.width) + "x" + std::to_string(current.height) + "x"
                      + std::to_string(current.bitsPerPixel),
                  row.screen);
    }
}

TEST(RandrDisplayModes, OpenFailsWithoutAServer)
{
    EXPECT_EQ(platform::RandrDisplayModes::open(":65000"), nullptr);
}

} // namespace
