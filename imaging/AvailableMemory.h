#pragma once

#include <cstdint>

namespace imaging {

// The kernel's estimate of the memory that can be taken without swapping
// (MemAvailable), in bytes; 0 when it cannot be read.
std::uint64_t availableMemoryBytes();

} // namespace imaging
