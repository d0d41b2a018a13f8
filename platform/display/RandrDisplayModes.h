#pragma once

#include "platform/display/DisplayModes.h"

#include <memory>
#include <optional>
#include <vector>

typedef struct _XDisplay Display;

namespace platform {

// The X server's modes through RandR 1.2: the primary output's modes at the
// root window's depth (an X server's depth is fixed for its lifetime), and a
// dynamic change of that output's mode that the server does not store.
// Holds a connection of its own, so it works whatever Qt is connected to.
class RandrDisplayModes final : public DisplayModes {
public:
    // Null when the display cannot be opened or lacks RandR 1.2.
    // A null name means $DISPLAY.
    static std::unique_ptr<RandrDisplayModes> open(const char* displayName);
    ~RandrDisplayModes() override;

    RandrDisplayModes(const RandrDisplayModes&) = delete;
    RandrDisplayModes& operator=(const RandrDisplayModes&) = delete;

    bool currentMode(DisplayMode& mode) override;
    bool mode(std::uint32_t index, DisplayMode& mode) override;
    int apply(const DisplayMode& mode) override;
    // By the default visual (see X11DefaultVisual.h).
    bool canDrawWindows() override;

private:
    explicit RandrDisplayModes(Display* display);
    std::vector<DisplayMode> readOutputModes();

    Display* m_display;
    // The list that mode() walks; mode number 0 reads it afresh.
    std::optional<std::vector<DisplayMode>> m_modes;
};

} // namespace platform
