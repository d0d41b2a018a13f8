/*
 * Keeps the shared table as a packed list: ids fill the slots from 0 in order of registration and
 * a removal closes the gap, so a lower slot means an earlier copy. Searches stop at the clamped
 * count.
 */
#include "app/InstanceBlock.h"

#include <algorithm>
#include <iterator>

namespace {

std::uint32_t usedSlots(const InstanceBlock& block)
{
    return std::min(block.count, kInstanceSlots);
}

}  // namespace

void InitialiseInstanceBlock(InstanceBlock& block)
{
    block.maximumAllowed = 1;
    block.count = 0;
    std::fill(std::begin(block.processIds), std::end(block.processIds), 0u);
}

bool RegisterInstance(InstanceBlock& block, std::uint32_t processId)
{
    if (block.count >= kInstanceSlots)
        return false;
    block.processIds[block.count] = processId;
    ++block.count;
    return true;
}

bool RemoveInstance(InstanceBlock& block, std::uint32_t processId)
{
    const std::uint32_t used = usedSlots(block);
    std::uint32_t* const end = block.processIds + used;
    std::uint32_t* const found = std::find(block.processIds, end, processId);
    if (found == end)
        return false;
    // With ids 5, 7, 9 and 5 leaving, 7 and 9 move to slots 0 and 1 and slot 2 becomes 0.
    std::copy(found + 1, end, found);
    *(end - 1) = 0;
    // Counting down from the clamped value also brings an oversized count back into range: 1500
    // becomes 999.
    block.count = used - 1;
    return true;
}

bool IsInstanceLimitExceeded(const InstanceBlock& block, std::uint32_t self)
{
    // With one copy allowed and ids 5, 7 registered, only slot 0 is searched: 5 may stay, 7 must
    // end.
    const std::uint32_t allowed = std::min(block.maximumAllowed, usedSlots(block));
    return std::find(block.processIds, block.processIds + allowed, self) == block.processIds + allowed;
}

std::uint32_t ActivationTarget(const InstanceBlock& block, std::uint32_t self)
{
    if (block.count != 0 && block.processIds[0] != self)
        return block.processIds[0];
    if (block.processIds[0] == self && block.count >= 2)
        return block.processIds[1];
    return 0;
}

std::vector<std::uint32_t> EarlierInstances(const InstanceBlock& block, std::uint32_t self)
{
    const std::uint32_t* const end = block.processIds + usedSlots(block);
    return {block.processIds, std::find(block.processIds, end, self)};
}
