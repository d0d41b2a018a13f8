#pragma once

#include <cstdint>

// Counts the heap bytes this test process holds, so a test can say how much a
// decode allocated at its peak, whichever library allocated it.
namespace allocationmeter {

// Starts counting from zero.
void start();
// Stops counting; returns the most bytes held at once since start().
std::uint64_t stop();
// The bytes allocated since start() and not freed yet (negative when more
// was freed than allocated); call it after stop().
std::int64_t held();

} // namespace allocationmeter
