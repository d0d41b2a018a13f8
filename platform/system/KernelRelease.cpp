#include "platform/system/KernelRelease.h"

#include <charconv>

namespace platform {
namespace {

// Reads one decimal number at the front of text and drops it; false when
// there is none or it does not fit.
bool takeNumber(std::string_view& text, std::uint32_t& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool takeDot(std::string_view& text)
{
    if (text.empty() || text.front() != '.')
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

bool parseKernelRelease(std::string_view text, KernelRelease& release)
{
    KernelRelease parsed;
    if (!takeNumber(text, parsed.major) || !takeDot(text) || !takeNumber(text, parsed.minor))
        return false;
    std::string_view rest = text;
    if (takeDot(rest) && takeNumber(rest, parsed.patch))
        text = rest;
    release = parsed;
    return true;
}

} // namespace platform
