#pragma once

namespace platform {
class DisplayModes;
}

// Start-up's colour-depth check. On a display of 256 colours or fewer it
// offers the Change Resolution dialog, without an owner, and applies the
// chosen mode. True: start-up goes on; false: it ends before any window.
// Where no window can be drawn at that depth, the dialog's sentence goes to
// standard error instead and start-up ends as after Cancel.
bool RunColourDepthGate(platform::DisplayModes& modes);
