#pragma once

#include "platform/DisplayModes.h"

namespace platform {

// Where the session offers no mode switching (Wayland, offscreen): the
// primary Qt screen is the one and only mode, and only it can be "applied".
class QtScreenDisplayModes final : public DisplayModes {
public:
    bool currentMode(DisplayMode& mode) override;
    bool mode(std::uint32_t index, DisplayMode& mode) override;
    int apply(const DisplayMode& mode) override;
    // Qt draws into images of its own on these platforms, at any depth.
    bool canDrawWindows() override { return true; }
};

} // namespace platform
