#pragma once

#include <QString>

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

// The display's colour profile, as colour-managed desktops publish it: on
// X11 the ICC bytes of the root window's _ICC_PROFILE property; on Wayland
// colord's profile for the output, else the session's X server's root
// window's (XWayland's, where the desktop keeps one for X programs).
namespace platform {

// The profile of the screen Qt shows its windows on (the primary one on
// Wayland); empty when none is published or the platform has no screens
// of its own (the display is then taken as sRGB).
std::vector<std::uint8_t> displayColourProfile();

// On Wayland, for the output of that name: colord's profile for it, else
// the profile on the root window of the X server $DISPLAY names; empty when
// neither is published.
std::vector<std::uint8_t> waylandOutputColourProfile(const QString& outputName);

// The root window's profile on this connection; empty when none is set or
// when the property is not 8-bit data or larger than any real profile.
std::vector<std::uint8_t> rootWindowColourProfile(Display* display);

} // namespace platform
