#pragma once

class QWindow;

// Asking for the user's attention on Wayland, where a program may not take
// the focus unless a user's action gave it a token: an activation request
// with a token that no action backs. Compositors answer it by marking the
// window as wanting attention (urgent, a flashing task, a notification)
// and leave the focus where the user has it. Qt 6.4 ignores alerts there.
namespace platform {

// False when no Wayland compositor with activation tokens answered.
bool requestWaylandAttention(QWindow& window);

}  // namespace platform
