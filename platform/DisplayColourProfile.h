#pragma once

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

// The display's colour profile, as colour-managed X11 desktops publish it:
// the ICC bytes of the root window's _ICC_PROFILE property.
namespace platform {

// The profile of the screen Qt shows its windows on; empty when the session
// is not X11, or when no profile is set (the display is then taken as sRGB).
std::vector<std::uint8_t> displayColourProfile();

// The root window's profile on this connection; empty when none is set or
// when the property is not 8-bit data or larger than any real profile.
std::vector<std::uint8_t> rootWindowColourProfile(Display* display);

} // namespace platform
