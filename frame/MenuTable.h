#pragma once

#include "toolkit/MenuResource.h"

#include <cstdint>
#include <vector>

// Menu 128 and toolbar 128 of the main frame.
MenuResource mainMenuResource();
// Toolbar items in order; 0 is a separator.
std::vector<std::uint16_t> mainToolbarItems();

struct ToolbarLabel {
    std::uint16_t id;
    const char* text;
};
// Button labels, in the order they are given.
std::vector<ToolbarLabel> mainToolbarLabels();
