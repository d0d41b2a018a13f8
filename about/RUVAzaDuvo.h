#pragma once

#include "platform/system/SystemQueries.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace platform {
class DisplayModes;
}

// Answers the System Info page's folder, display and memory questions.
// Each question asks the platform afresh; a question this platform has no
// answer for fails, and the page leaves its value empty.
class RUVAzaDuvo {
public:
    // A distinct display mode of the list.
    struct ModeEntry {
        std::uint32_t bitsPerPixel = 0;
        std::uint64_t colours = 0; // 2 to the power of the depth
        std::uint32_t width = 0;
        std::uint32_t height = 0;

        friend bool operator==(const ModeEntry&, const ModeEntry&) = default;
    };

    // More modes than this are not read.
    static constexpr std::uint32_t kMaxModes = 1024;

    RUVAzaDuvo(platform::SystemQueries& system, platform::DisplayModes& displays);

    // The distribution's name stands in for the service-pack text.
    bool GetServicePack(QString& text);
    // Linux has no Windows or system folder.
    bool GetWindowsFolder(QString& folder);
    bool GetSystemFolder(QString& folder);
    // Ends in '/'.
    bool GetTempFolder(QString& folder);

    bool GetCurrentResolution(std::uint32_t& width, std::uint32_t& height);
    bool GetCurrentDepth(std::uint32_t& bitsPerPixel, std::uint64_t& colours);
    // The mode with the largest area; the first of equal areas in list order.
    bool GetGreatestResolution(std::uint32_t& width, std::uint32_t& height);
    bool GetGreatestDepth(std::uint32_t& bitsPerPixel, std::uint64_t& colours);

    // Sorted by width, depth and refresh rate; a mode that repeats the
    // depth and size of the one before it is dropped.
    std::vector<ModeEntry> DisplayModeList();

    std::uint64_t GetTotalPhysical();
    std::uint64_t GetAvailablePhysical();
    std::uint64_t GetTotalPageFile();
    std::uint64_t GetAvailablePageFile();
    std::uint64_t GetTotalVirtual();
    std::uint64_t GetAvailableVirtual();

    static std::uint64_t coloursOf(std::uint32_t bitsPerPixel);

private:
    const platform::MemoryStatus& refreshedMemoryStatus();

    platform::SystemQueries& m_system;
    platform::DisplayModes& m_displays;
    platform::MemoryStatus m_memory;
};
