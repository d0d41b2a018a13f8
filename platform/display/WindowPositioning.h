#pragma once

// Whether this session lets a program place its own windows and learn where
// they are. Wayland does not: the compositor places every window and keeps
// its position to itself, so what Qt reports there is not the window's.
namespace platform {

// Needs a QGuiApplication.
bool windowsCanBePositioned();

}  // namespace platform
