/*
 * Checks the display-mode source that rests on Qt's screen: it lists the current mode as its
 * single entry, accepts a change to exactly that mode and refuses other records. The last test
 * checks that the factory hands out this source when Qt does not run on xcb.
 */
#include "platform/display/QtScreenDisplayModes.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

using platform::DisplayMode;

TEST(QtScreenDisplayModes, ListsOnlyTheCurrentModeAndAppliesOnlyIt)
{
    platform::QtScreenDisplayModes modes;
    DisplayMode current;
    ASSERT_TRUE(modes.currentMode(current));

    DisplayMode first;
    ASSERT_TRUE(modes.mode(0, first));
    EXPECT_EQ(first, current);
    DisplayMode second;
    // A caller that counts up until mode() fails therefore stops after one entry.
    EXPECT_FALSE(modes.mode(1, second));
    EXPECT_TRUE(modes.mode(0, first)) << "number 0 starts the list afresh";

    EXPECT_EQ(modes.apply(current), platform::DISP_CHANGE_SUCCESSFUL);
    struct Change {
        const char* what;
        void (*edit)(DisplayMode&);
    };
    const Change others[] = {
        {"wider", [](DisplayMode& m) { m.width += 1; }},
        {"taller", [](DisplayMode& m) { m.height += 1; }},
        {"deeper", [](DisplayMode& m) { m.bitsPerPixel = 8; }},
        {"faster", [](DisplayMode& m) { m.frequency += 10; }},
    };
    for (const Change& change : others) {
        // Each row edits a fresh copy, so a refusal is down to that one field.
        DisplayMode other = current;
        change.edit(other);
        EXPECT_EQ(modes.apply(other), platform::DISP_CHANGE_BADMODE) << change.what;
    }
}

TEST(SystemDisplayModes, OffscreenSessionGetsTheQtScreen)
{
    ASSERT_NE(QGuiApplication::platformName(), QLatin1String("xcb"));
    const auto modes = platform::systemDisplayModes();
    ASSERT_NE(dynamic_cast<platform::QtScreenDisplayModes*>(modes.get()), nullptr);
}

} // namespace
