#pragma once

#include <cstdint>
#include <memory>

// The display's video modes: read the current one, list them by number,
// apply one without storing it.
namespace platform {

// Bits of DisplayMode::fields, as the old record's mask of valid fields.
inline constexpr std::uint32_t DM_BITSPERPEL = 0x00040000;
inline constexpr std::uint32_t DM_PELSWIDTH = 0x00080000;
inline constexpr std::uint32_t DM_PELSHEIGHT = 0x00100000;
inline constexpr std::uint32_t DM_DISPLAYFREQUENCY = 0x00400000;

// Answers of DisplayModes::apply.
inline constexpr int DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr int DISP_CHANGE_RESTART = 1;
inline constexpr int DISP_CHANGE_FAILED = -1;
inline constexpr int DISP_CHANGE_BADMODE = -2;
inline constexpr int DISP_CHANGE_NOTUPDATED = -3;
inline constexpr int DISP_CHANGE_BADFLAGS = -4;
inline constexpr int DISP_CHANGE_BADPARAM = -5;

struct DisplayMode {
    std::uint32_t fields = 0;        // DM_* bits that are valid
    std::uint32_t width = 0;         // pixels
    std::uint32_t height = 0;        // pixels
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t frequency = 0;     // hertz
    // Backend data that lets apply() find the mode again (a RandR mode id);
    // callers pass records on whole and never look at it.
    std::uint64_t backendId = 0;

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // The primary display's current mode; false when it cannot be read.
    virtual bool currentMode(DisplayMode& mode) = 0;
    // Mode number index; the first false ends the list. Index 0 starts afresh.
    virtual bool mode(std::uint32_t index, DisplayMode& mode) = 0;
    // Switches to the mode without storing it; answers a DISP_CHANGE_ code.
    virtual int apply(const DisplayMode& mode) = 0;
    // False when no window at all can be drawn in the current mode, so not
    // even a dialog about it can be shown.
    virtual bool canDrawWindows() = 0;
};

// RandR on an X11 session, the X screen on one without RandR, the output's
// mode on Wayland, else the Qt screen as the single current mode.
// Needs a QGuiApplication.
std::unique_ptr<DisplayModes> systemDisplayModes();

} // namespace platform
