#pragma once

#include <QByteArray>

// X11's side of handing the focus to a window on behalf of another start.
// The startup id of that start ("..._TIME<timestamp>") carries the time of
// the user's action, which window managers that prevent focus stealing
// compare with the focus's time; and the launcher that gave out the id
// shows busy feedback until someone reports the start as done.
namespace platform {

// The timestamp after the last "_TIME" of a startup id; 0 when none.
unsigned long startupIdTimestamp(const QByteArray& startupId);

// The startup-notification message that ends the start of `startupId`.
QByteArray startupRemoveMessage(const QByteArray& startupId);

// On the X server named by $DISPLAY: sets the window's user time to the
// start's timestamp, asks the window manager to activate the window with
// it, and reports the start as done. False when nothing asked for the
// activation: no X server, or an id without a timestamp.
bool activateWithStartupId(unsigned long window, const QByteArray& startupId);

}  // namespace platform
