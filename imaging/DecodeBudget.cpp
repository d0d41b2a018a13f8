#include "imaging/DecodeBudget.h"

#include <limits>

namespace imaging {

namespace {

thread_local std::uint64_t t_maxBytes = std::numeric_limits<std::uint64_t>::max();

} // namespace

DecodeBudgetScope::DecodeBudgetScope(std::uint64_t maxBytes)
    : m_previous(t_maxBytes)
{
    t_maxBytes = maxBytes;
}

DecodeBudgetScope::~DecodeBudgetScope()
{
    t_maxBytes = m_previous;
}

bool decodeBudgetAllows(std::uint64_t width, std::uint64_t height)
{
    // Callers have bounded both sides already, so the product cannot overflow.
    return width * height <= t_maxBytes / 4;
}

bool decodeBudgetAllowsBytes(std::uint64_t bytes)
{
    return bytes <= t_maxBytes;
}

} // namespace imaging
