#pragma once

// Memory freed by the program stays with the C library's allocator, for its
// next requests, and counts as the program's until it is handed back.
namespace imaging {

// Hands the allocator's free memory back to the system, from every thread's
// heap: after the pictures are gone, the program holds what it held before.
void returnFreeMemory();

} // namespace imaging
