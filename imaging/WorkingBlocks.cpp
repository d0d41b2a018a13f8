#include "imaging/WorkingBlocks.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace imaging {

namespace {

// Enough for everything libpng and zlib hold at once, and a small file.
constexpr std::size_t kBlocksKept = 16;

// Each block starts with its size, padded so what follows keeps malloc's
// alignment.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    std::size_t size;
};

class ThreadBlocks {
public:
    ThreadBlocks() = default;
    ThreadBlocks(const ThreadBlocks&) = delete;
    ThreadBlocks& operator=(const ThreadBlocks&) = delete;
    ~ThreadBlocks()
    {
        for (BlockHeader* block : m_kept)
            std::free(block);
    }

    // The smallest kept block that fits, unless it is more than twice the size.
    BlockHeader* take(std::size_t size)
    {
        BlockHeader** best = nullptr;
        for (BlockHeader*& kept : m_kept) {
            if (kept && kept->size >= size && kept->size / 2 <= size && (!best || kept->size < (*best)->size))
                best = &kept;
        }
        if (!best)
            return nullptr;
        return std::exchange(*best, nullptr);
    }

    bool keep(BlockHeader* block)
    {
        if (block->size > kLargestWorkingBlock)
            return false;
        for (BlockHeader*& kept : m_kept) {
            if (!kept) {
                kept = block;
                return true;
            }
        }
        return false;
    }

private:
    std::array<BlockHeader*, kBlocksKept> m_kept{};
};

ThreadBlocks& blocksOfThisThread()
{
    thread_local ThreadBlocks blocks;
    return blocks;
}

} // namespace

void* takeWorkingBlock(std::size_t size)
{
    BlockHeader* block = blocksOfThisThread().take(size);
    if (!block) {
        if (size > SIZE_MAX - sizeof(BlockHeader))
            return nullptr;
        block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (!block)
            return nullptr;
        block->size = size;
    }
    return block + 1;
}

void returnWorkingBlock(void* memory)
{
    if (!memory)
        return;
    BlockHeader* block = static_cast<BlockHeader*>(memory) - 1;
    if (!blocksOfThisThread().keep(block))
        std::free(block);
}

} // namespace imaging
