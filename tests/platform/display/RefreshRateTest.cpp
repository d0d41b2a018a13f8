/*
 * Checks the arithmetic that turns a mode's timings into whole hertz: the dot clock divided by the
 * product of both totals, doubled for interlace, halved for double scan, and rounded to the
 * nearest number.
 */
#include "platform/display/RefreshRate.h"

#include <gtest/gtest.h>

namespace {

struct Timing {
    const char* what;
    std::uint64_t dotClock;
    std::uint32_t hTotal;
    std::uint32_t vTotal;
    bool interlaced;
    bool doubleScan;
    std::uint32_t hertz;
};

TEST(RefreshRate, RoundsTimingsToWholeHertz)
{
    // 1049 / (10 * 10) is 10.49 and gives 10, while 1050 gives 10.5 and so 11. 74250000 / (2200 *
    // 1125) is 30 frames, hence 60 interlaced fields. A zero total must answer 0 instead of
    // dividing by it, and a rate too large for 32 bits stops at the maximum.
    const Timing timings[] = {
        {"VESA 1280x1024 at 60", 108000000, 1688, 1066, false, false, 60},
        {"VESA 1280x1024 at 75", 135000000, 1688, 1066, false, false, 75},
        {"CEA 1080p at 59.94 rounds up", 148351648, 2200, 1125, false, false, 60},
        {"VGA 640x480 at 59.94 rounds up", 25175000, 800, 525, false, false, 60},
        {"just below one half rounds down", 1049, 10, 10, false, false, 10},
        {"one half rounds up", 1050, 10, 10, false, false, 11},
        {"interlaced counts fields", 74250000, 2200, 1125, true, false, 60},
        {"double scan halves", 25175000, 800, 525, false, true, 30},
        {"both cancel out", 25175000, 800, 525, true, true, 60},
        {"virtual screen has no timings", 0, 0, 0, false, false, 0},
        {"zero vertical total", 108000000, 1688, 0, false, false, 0},
        {"zero horizontal total", 108000000, 0, 1066, false, false, 0},
        {"absurd clock saturates", UINT64_MAX, 1, 1, true, false, UINT32_MAX},
    };
    for (const Timing& t : timings)
        EXPECT_EQ(platform::RoundedRefreshRate(t.dotClock, t.hTotal, t.vTotal, t.interlaced, t.doubleScan), t.hertz)
            << t.what;
}

} // namespace
