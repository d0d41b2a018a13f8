/*
 * Checks the conversion between content and window pixels, which rounds to the nearest pixel, and
 * the zoom limits of 10 and 1000 percent.
 */
#include "viewing/ZoomMath.h"

#include <gtest/gtest.h>

TEST(ZoomMath, ConvertsToTheNearestWindowAndContentPixel)
{
    struct Case {
        // Each value is read both ways: at 33%, 333 gives 109.89 as content and 1009.09 as window
        // pixels.
        int value, percent, window, content;
    };
    // value as content -> window, and value as window -> content.
    const Case cases[] = {
        {333, 33, 110, 1009}, // 109.89 -> 110; 1009.09 -> 1009
        {3, 50, 2, 6}, // 1.5 rounds away from zero
        {-3, 50, -2, -6},
        {1, 12, 0, 8}, // 0.12 -> 0; 8.33 -> 8
        {7, 1000, 70, 1}, // 0.7 -> 1
        {0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoom::ToWindow(c.value, c.percent), c.window) << c.value << " at " << c.percent;
        EXPECT_EQ(zoom::ToContent(c.value, c.percent), c.content) << c.value << " at " << c.percent;
    }
    // The truncating variant drops the fraction, so 109.89 gives 109 where ToWindow gives 110.
    EXPECT_EQ(zoom::ToWindowTruncated(333, 33), 109);
}

TEST(ZoomMath, ClampsToTenAndAThousand)
{
    const std::pair<int, int> cases[] = {{5, 10}, {10, 10}, {11, 11}, {999, 999}, {1000, 1000}, {5000, 1000}, {-7, 10}};
    for (const auto& [percent, clamped] : cases)
        EXPECT_EQ(zoom::Clamp(percent), clamped) << percent;
}
