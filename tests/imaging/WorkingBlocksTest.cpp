// Working blocks kept per thread: a block given back serves the next request
// it fits, without handing one block out twice or wasting a large one on a
// small request.
#include "imaging/WorkingBlocks.h"

#include <cstdint>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace {

using imaging::returnWorkingBlock;
using imaging::takeWorkingBlock;

// Every case starts from a thread whose kept blocks are none of other tests'.
template <typename Body>
void onFreshThread(Body body)
{
    std::thread(body).join();
}

void returnedBlocksServeTheRequestsThatFitThem()
{
    void* first = takeWorkingBlock(7000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % alignof(std::max_align_t), 0u);
    std::memset(first, 0xA5, 7000);
    void* second = takeWorkingBlock(7000);
    EXPECT_NE(second, first) << "a block in use was handed out again";
    returnWorkingBlock(first);
    returnWorkingBlock(second);

    // Same size, and a smaller one still more than half of it: kept blocks.
    void* again = takeWorkingBlock(7000);
    void* smaller = takeWorkingBlock(4000);
    EXPECT_TRUE((again == first && smaller == second) || (again == second && smaller == first));
    // A request less than half a kept block does not take it.
    returnWorkingBlock(again);
    void* tiny = takeWorkingBlock(100);
    EXPECT_NE(tiny, again);
    returnWorkingBlock(tiny);
    returnWorkingBlock(smaller);
    returnWorkingBlock(nullptr);
}

TEST(WorkingBlocks, AReturnedBlockServesTheNextRequestThatFitsIt)
{
    onFreshThread(returnedBlocksServeTheRequestsThatFitThem);
}

void eachThreadKeepsItsOwn()
{
    void* mine = takeWorkingBlock(2000);
    returnWorkingBlock(mine);
    void* theirs = nullptr;
    std::thread([&theirs] {
        theirs = takeWorkingBlock(2000);
        returnWorkingBlock(theirs);
    }).join();
    EXPECT_NE(theirs, mine);
    void* mineAgain = takeWorkingBlock(2000);
    EXPECT_EQ(mineAgain, mine);
    returnWorkingBlock(mineAgain);
}

TEST(WorkingBlocks, EachThreadKeepsItsOwn)
{
    onFreshThread(eachThreadKeepsItsOwn);
}

} // namespace
