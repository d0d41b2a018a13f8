/*
 * Passes simple questions straight to the system queries or the display and derives the other
 * answers from what they return. Both greatest-mode questions go through DisplayModeList, which
 * reads, sorts and thins the modes anew on each call. The memory getters share one record,
 * refreshed before each read. The display getters write their outputs only on success, so after a
 * false the caller still holds its old values.
 */
#include "about/RUVAzaDuvo.h"

#include "platform/display/DisplayModes.h"

#include <algorithm>
#include <tuple>

RUVAzaDuvo::RUVAzaDuvo(platform::SystemQueries& system, platform::DisplayModes& displays)
    : m_system(system)
    , m_displays(displays)
{
}

bool RUVAzaDuvo::GetServicePack(QString& text)
{
    return m_system.distributionName(text);
}

bool RUVAzaDuvo::GetWindowsFolder(QString&)
{
    return false;
}

bool RUVAzaDuvo::GetSystemFolder(QString&)
{
    return false;
}

bool RUVAzaDuvo::GetTempFolder(QString& folder)
{
    return m_system.tempFolder(folder);
}

bool RUVAzaDuvo::GetCurrentResolution(std::uint32_t& width, std::uint32_t& height)
{
    platform::DisplayMode mode;
    if (!m_displays.currentMode(mode))
        return false;
    width = mode.width;
    height = mode.height;
    return true;
}

bool RUVAzaDuvo::GetCurrentDepth(std::uint32_t& bitsPerPixel, std::uint64_t& colours)
{
    platform::DisplayMode mode;
    if (!m_displays.currentMode(mode))
        return false;
    bitsPerPixel = mode.bitsPerPixel;
    colours = coloursOf(bitsPerPixel);
    return true;
}

bool RUVAzaDuvo::GetGreatestResolution(std::uint32_t& width, std::uint32_t& height)
{
    const std::vector<ModeEntry> modes = DisplayModeList();
    if (modes.empty())
        return false;
    // Points into the local list, so the numbers are copied out before the function returns.
    const ModeEntry* best = &modes.front();
    for (const ModeEntry& mode : modes) {
        // Strictly larger only: of equal areas the first one stays.
        if (mode.width * mode.height > best->width * best->height)
            best = &mode;
    }
    width = best->width;
    height = best->height;
    return true;
}

bool RUVAzaDuvo::GetGreatestDepth(std::uint32_t& bitsPerPixel, std::uint64_t& colours)
{
    const std::vector<ModeEntry> modes = DisplayModeList();
    if (modes.empty())
        return false;
    // Only depth is compared, and max_element keeps the first of equals: depths 16, 32, 32 give
    // the first 32.
    const auto deepest = std::max_element(modes.begin(), modes.end(), [](const ModeEntry& a, const ModeEntry& b) {
        return a.bitsPerPixel < b.bitsPerPixel;
    });
    bitsPerPixel = deepest->bitsPerPixel;
    colours = deepest->colours;
    return true;
}

std::vector<RUVAzaDuvo::ModeEntry> RUVAzaDuvo::DisplayModeList()
{
    std::vector<platform::DisplayMode> modes;
    platform::DisplayMode mode;
    // Stops at the first index the display refuses; the cap ends the loop even if it never
    // refuses.
    for (std::uint32_t index = 0; index < kMaxModes && m_displays.mode(index, mode); ++index)
        modes.push_back(mode);

    // Height is not a sort key, so the stable sort keeps the display's own order among modes equal
    // in width, depth and rate.
    std::stable_sort(modes.begin(), modes.end(), [](const platform::DisplayMode& a, const platform::DisplayMode& b) {
        return std::tie(a.width, a.bitsPerPixel, a.frequency) < std::tie(b.width, b.bitsPerPixel, b.frequency);
    });

    std::vector<ModeEntry> entries;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const platform::DisplayMode& current = modes[i];
        // The refresh rate is left out of this test: 1024×768 at 32 bits with 60 and then 75 Hz
        // gives one entry.
        if (i > 0) {
            const platform::DisplayMode& previous = modes[i - 1];
            if (current.bitsPerPixel == previous.bitsPerPixel && current.width == previous.width
                && current.height == previous.height)
                continue;
        }
        entries.push_back({current.bitsPerPixel, coloursOf(current.bitsPerPixel), current.width, current.height});
    }
    return entries;
}

// Returns a reference to the shared member, which the next call overwrites. Each getter queries
// again, so a total and an available figure can come from different moments.
const platform::MemoryStatus& RUVAzaDuvo::refreshedMemoryStatus()
{
    // A failed query reads as all zeros rather than stale numbers.
    if (!m_system.memoryStatus(m_memory))
        m_memory = {};
    return m_memory;
}

std::uint64_t RUVAzaDuvo::GetTotalPhysical() { return refreshedMemoryStatus().totalPhysical; }
std::uint64_t RUVAzaDuvo::GetAvailablePhysical() { return refreshedMemoryStatus().availablePhysical; }
std::uint64_t RUVAzaDuvo::GetTotalPageFile() { return refreshedMemoryStatus().totalSwap; }
std::uint64_t RUVAzaDuvo::GetAvailablePageFile() { return refreshedMemoryStatus().availableSwap; }
std::uint64_t RUVAzaDuvo::GetTotalVirtual() { return refreshedMemoryStatus().totalAddressSpace; }
std::uint64_t RUVAzaDuvo::GetAvailableVirtual() { return refreshedMemoryStatus().availableAddressSpace; }

// A depth of 24 gives 16,777,216. The bound also matters because shifting a 64-bit value by 64 or
// more is undefined.
std::uint64_t RUVAzaDuvo::coloursOf(std::uint32_t bitsPerPixel)
{
    // Beyond 63 bits the count does not fit; no display comes near.
    return bitsPerPixel < 64 ? std::uint64_t{1} << bitsPerPixel : 0;
}
