#include "about/PercentOf.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PercentOfTest, TruncatesAndNeverDividesByZero)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t part, whole, percent;
    };
    const Case cases[] = {
        {536'870'912, 2'147'483'648, 25},
        {999, 1'000, 99},              // truncated, not rounded
        {0, 0, 0},                     // no swap at all
        {5, 0, 0},
        {0, 1'000, 0},
        {1'000, 1'000, 100},
        // Past 4 GiB, and where part × 100 no longer fits 64 bits.
        {12'884'901'888, 17'179'869'184, 75},
        {kMax / 2, kMax, 49},
        {kMax - 1, kMax, 99},
        {kMax, kMax, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentOf(c.part, c.whole), c.percent) << c.part << " of " << c.whole;
}

} // namespace
