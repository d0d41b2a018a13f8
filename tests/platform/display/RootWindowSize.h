#pragma once

#include <string>
#include <utility>

// The root window's size as a separate client sees it; {0, 0} when the
// display cannot be opened. Kept apart so Xlib's macros never meet gtest's.
std::pair<unsigned, unsigned> RootWindowSize(const std::string& displayName);
