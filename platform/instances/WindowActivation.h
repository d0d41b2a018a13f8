#pragma once

#include <QByteArray>

class QWindow;

// Bringing a window to the front with the keyboard focus on behalf of
// another start of the program.
namespace platform {

// Raises the window and asks for the focus. The token, when the start that
// asked had one from the desktop, lets a desktop that prevents focus
// stealing grant it: Wayland takes it with the request, X11 gets the user
// time it carries and the report that the start is done. On Wayland without
// a token the window only asks for the user's attention.
void activateWindowWithToken(QWindow& window, const QByteArray& activationToken);

}  // namespace platform
