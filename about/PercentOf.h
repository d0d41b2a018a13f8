#pragma once

#include <cstdint>

// part × 100 / whole, truncated, exact for any 64-bit counts; a whole of 0
// (a machine without swap) gives 0.
std::uint64_t PercentOf(std::uint64_t part, std::uint64_t whole);
