#pragma once

#include <cstddef>

// Small working blocks a library allocates and frees again on every decode
// (libpng's structures, zlib's state and window, row buffers), kept per
// thread for the next decode. The heap hands the same memory back only when
// nothing else took it meanwhile; a block carved from fresh heap costs a
// page fault on its first touch, which for a small picture is as much as
// the whole decode.
namespace imaging {

// Larger blocks are not kept: rare, and big enough that a fault is small
// beside their use.
inline constexpr std::size_t kLargestWorkingBlock = std::size_t{64} << 10;

// A block of at least size bytes, aligned as malloc aligns; nullptr when
// memory is exhausted.
void* takeWorkingBlock(std::size_t size);

// Gives back a block from takeWorkingBlock (nullptr is ignored).
void returnWorkingBlock(void* block);

} // namespace imaging
