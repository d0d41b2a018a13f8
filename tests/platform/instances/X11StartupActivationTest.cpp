/*
 * Checks that the number after the last _TIME of a startup id is read, and that an id is escaped
 * inside the remove message.
 */
#include "platform/instances/X11StartupActivation.h"

#include <gtest/gtest.h>

namespace {

TEST(X11StartupActivation, ReadsTheTimestampOfAStartupId)
{
    struct Case {
        const char* id;
        unsigned long timestamp;
    };
    // Zero also answers for unusable digits: in "12x" the trailing letter voids the whole number.
    const Case cases[] = {
        {"launcher-1234-host-lumora-0_TIME56789", 56789},
        {"a_TIME1_TIME42", 42},  // the last one counts
        {"no-time-here", 0},
        {"broken_TIME12x", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::startupIdTimestamp(c.id), c.timestamp) << c.id;
}

TEST(X11StartupActivation, QuotesTheIdInTheRemoveMessage)
{
    EXPECT_EQ(platform::startupRemoveMessage("id_TIME5"), QByteArray(R"(remove: ID="id_TIME5")"));
    EXPECT_EQ(platform::startupRemoveMessage(R"(a"b\c)"), QByteArray(R"(remove: ID="a\"b\\c")"));
}

}  // namespace
