/*
 * Stands in for a display in memory: tests fill its public fields, the code under test reads them
 * through the DisplayModes interface, and afterwards the test inspects which modes were applied.
 */
#pragma once

#include "platform/display/DisplayModes.h"

#include <optional>
#include <vector>

// A display whose modes the test sets, recording every mode applied.
class FakeDisplayModes : public platform::DisplayModes {
public:
    // Left empty, it makes currentMode fail and leave the caller's record untouched.
    std::optional<platform::DisplayMode> current;
    std::vector<platform::DisplayMode> modes;
    int applyResult = platform::DISP_CHANGE_SUCCESSFUL;
    std::vector<platform::DisplayMode> applied;
    bool drawsWindows = true;

    bool currentMode(platform::DisplayMode& mode) override
    {
        if (current)
            mode = *current;
        return current.has_value();
    }
    bool mode(std::uint32_t index, platform::DisplayMode& mode) override
    {
        // False past the last index is how a caller counting up from 0 finds the end.
        if (index >= modes.size())
            return false;
        mode = modes[index];
        return true;
    }
    int apply(const platform::DisplayMode& mode) override
    {
        // Recorded whatever applyResult says; current does not change, even on success.
        applied.push_back(mode);
        return applyResult;
    }
    bool canDrawWindows() override { return drawsWindows; }
};

// A record as an enumeration fills it; id tells records of equal text apart.
inline platform::DisplayMode displayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                         std::uint32_t hertz, std::uint64_t id = 0)
{
    platform::DisplayMode mode;
    mode.fields = platform::DM_PELSWIDTH | platform::DM_PELSHEIGHT | platform::DM_BITSPERPEL
        | platform::DM_DISPLAYFREQUENCY;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bits;
    mode.frequency = hertz;
    mode.backendId = id;
    return mode;
}
