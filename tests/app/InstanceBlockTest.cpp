/*
 * Checks the table of process ids behind the single-instance limit, using blocks on the ordinary
 * heap, so no second process has to run. blockWith fills a block in a given order; the tests then
 * call the table functions on it and compare their results, the count or the raw slots with what
 * is expected. Slot order matters throughout, because the limit check and the choice of a copy to
 * activate both depend on who registered first.
 */
#include "app/InstanceBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<InstanceBlock> blockWith(std::initializer_list<std::uint32_t> ids, std::uint32_t maximum = 1)
{
    auto block = std::make_unique<InstanceBlock>();
    InitialiseInstanceBlock(*block);
    // Set after initialising, so this value stands whatever InitialiseInstanceBlock stored.
    block->maximumAllowed = maximum;
    for (const std::uint32_t id : ids)
        RegisterInstance(*block, id);
    return block;
}

// Copies n slots regardless of the block's count, so a test can also see the zeroes behind the
// last entry. n must not exceed kInstanceSlots.
std::vector<std::uint32_t> firstSlots(const InstanceBlock& block, std::uint32_t n)
{
    return {block.processIds, block.processIds + n};
}

TEST(InstanceBlock, ActivationTargetIsTheEarliestOtherCopy)
{
    struct Case {
        std::initializer_list<std::uint32_t> ids;
        std::uint32_t self;
        std::uint32_t target;
    };
    const Case cases[] = {
        {{}, 7, 0},            // empty table: nobody to bring forward
        {{7}, 7, 0},           // only the caller
        {{5, 7}, 7, 5},        // the usual second start
        {{7, 5}, 7, 5},        // caller in slot 0, another after it: slot 1
        {{7, 5, 9}, 7, 5},
        {{5, 9, 7}, 7, 5},
        {{5}, 7, 5},           // caller not registered (table was full)
    };
    for (const Case& c : cases) {
        const auto block = blockWith(c.ids);
        EXPECT_EQ(ActivationTarget(*block, c.self), c.target) << "self " << c.self;
    }
}

TEST(InstanceBlock, ExceededByPositionAmongTheAllowed)
{
    struct Case {
        std::initializer_list<std::uint32_t> ids;
        std::uint32_t maximum;
        std::uint32_t self;
        bool exceeded;
    };
    // The caller's own index decides, not the number of entries. In {5, 6, 7} with maximum 2, id 7
    // has index 2, which is not below 2, so it is over the limit; in {7, 5} with maximum 1 it has
    // index 0 and may stay.
    const Case cases[] = {
        {{7}, 1, 7, false},     // first start
        {{5, 7}, 1, 7, true},   // second start
        {{7, 5}, 1, 7, false},  // the first copy, asked while a second is registered
        {{5, 7}, 2, 7, false},
        {{5, 6, 7}, 2, 7, true},
        {{5}, 1, 7, true},      // not registered at all
        {{}, 1, 7, true},
        {{7}, 0, 7, true},      // nobody is allowed
    };
    for (const Case& c : cases) {
        const auto block = blockWith(c.ids, c.maximum);
        EXPECT_EQ(IsInstanceLimitExceeded(*block, c.self), c.exceeded) << "self " << c.self << " maximum " << c.maximum;
    }
}

TEST(InstanceBlock, RemovalKeepsTheOrderAndZeroesTheTail)
{
    const auto block = blockWith({11, 22, 33, 44});
    EXPECT_TRUE(RemoveInstance(*block, 22));
    EXPECT_EQ(block->count, 3u);
    // Taking 22 out of slot 1 moves 33 and 44 down by one and clears slot 3; slot 4 was never
    // filled.
    EXPECT_EQ(firstSlots(*block, 5), (std::vector<std::uint32_t>{11, 33, 44, 0, 0}));

    EXPECT_FALSE(RemoveInstance(*block, 99));
    EXPECT_EQ(block->count, 3u);

    // Last entry, first entry, then the sole one left, so removal is tried at both ends and down
    // to empty.
    EXPECT_TRUE(RemoveInstance(*block, 44));
    EXPECT_TRUE(RemoveInstance(*block, 11));
    EXPECT_TRUE(RemoveInstance(*block, 33));
    EXPECT_EQ(block->count, 0u);
    EXPECT_TRUE(std::all_of(std::begin(block->processIds), std::end(block->processIds), [](auto id) { return id == 0; }));
}

TEST(InstanceBlock, FullTableTakesNoMoreAndRemovesTheLastSlot)
{
    const auto block = blockWith({});
    // Slot i gets id i + 1, which makes the expected values after a shift easy to derive. The id
    // 5000 used below has to stay above kInstanceSlots, or it would already be in the table.
    for (std::uint32_t id = 1; id <= kInstanceSlots; ++id)
        ASSERT_TRUE(RegisterInstance(*block, id));
    EXPECT_FALSE(RegisterInstance(*block, 5000));
    EXPECT_EQ(block->count, kInstanceSlots);
    EXPECT_TRUE(IsInstanceLimitExceeded(*block, 5000));
    EXPECT_EQ(ActivationTarget(*block, 5000), 1u);

    EXPECT_TRUE(RemoveInstance(*block, 1));
    EXPECT_EQ(block->processIds[0], 2u);
    EXPECT_EQ(block->processIds[kInstanceSlots - 2], kInstanceSlots);
    EXPECT_EQ(block->processIds[kInstanceSlots - 1], 0u);
}

TEST(InstanceBlock, DamagedCountNeverReachesPastTheTable)
{
    const auto block = blockWith({1, 2, 3});
    // A count far beyond the array must be treated as a full table: registering is refused, and
    // one removal leaves kInstanceSlots - 1 rather than the damaged value less one.
    block->count = 0xFFFFFFF0u;
    EXPECT_FALSE(RegisterInstance(*block, 9));
    EXPECT_TRUE(RemoveInstance(*block, 2));
    EXPECT_EQ(block->count, kInstanceSlots - 1);
    EXPECT_EQ(block->processIds[kInstanceSlots - 1], 0u);
}

}  // namespace
