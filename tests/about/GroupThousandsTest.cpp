/*
 * Checks GroupThousands with a table of digit strings, from the empty one to the largest unsigned
 * 64-bit number, whose twenty digits leave a first group of only two.
 */
#include "about/GroupThousands.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupThousandsTest, CommasBetweenGroupsOfThreeFromTheRight)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"7", "7"},
        {"999", "999"},
        {"1000", "1,000"},
        {"65536", "65,536"},
        {"100000", "100,000"},
        {"1234567", "1,234,567"},
        {"18446744073709551615", "18,446,744,073,709,551,615"},
    };
    for (const auto& [digits, grouped] : cases)
        EXPECT_EQ(GroupThousands(QString::fromLatin1(digits)), QString::fromLatin1(grouped)) << digits;
}

} // namespace
