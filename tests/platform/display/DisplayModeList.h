#pragma once

#include "platform/display/DisplayModes.h"

#include <cstdint>
#include <vector>

// Every mode a display-mode source lists, in its order.
inline std::vector<platform::DisplayMode> listModes(platform::DisplayModes& modes)
{
    std::vector<platform::DisplayMode> list;
    platform::DisplayMode mode;
    for (std::uint32_t index = 0; modes.mode(index, mode); ++index)
        list.push_back(mode);
    return list;
}
