#pragma once

#include <cstdint>

namespace imaging {

// A cap on the size of the pictures this thread's decodes may allocate. The
// background decoder sets one so that a neighbour too large for its memory
// budget is refused from its header, before anything is allocated.
class DecodeBudgetScope {
public:
    explicit DecodeBudgetScope(std::uint64_t maxBytes);
    ~DecodeBudgetScope();
    DecodeBudgetScope(const DecodeBudgetScope&) = delete;
    DecodeBudgetScope& operator=(const DecodeBudgetScope&) = delete;

private:
    std::uint64_t m_previous;
};

// False when a width x height picture of 32-bit pixels exceeds this thread's
// cap; without a cap, always true.
bool decodeBudgetAllows(std::uint64_t width, std::uint64_t height);
// False when a decode holding this many bytes at once exceeds the cap.
bool decodeBudgetAllowsBytes(std::uint64_t bytes);

} // namespace imaging
