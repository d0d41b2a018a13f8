#pragma once

#include <QByteArray>
#include <QString>

// Asking another running copy to bring its main window forward. Each copy's
// frame listens on a local socket in the private runtime folder, named from
// the instance name and its process id (see WindowRaiseServer); a request is
// one line carrying the new start's activation token.
namespace platform {

// Empty when there is no private runtime folder.
QString windowRaiseSocketPath(const QString& instanceName, qint64 processId);

// Removes the window sockets of the instance name that nobody listens on
// any more, left by copies that ended without closing them (killed, or
// crashed); a socket whose listener is alive but busy stays. Answers how
// many were removed.
int clearUnansweredWindowSockets(const QString& instanceName);

// The token the desktop gave this start, so the copy we ask may take the
// focus where the desktop prevents focus stealing: XDG_ACTIVATION_TOKEN
// (Wayland) or else DESKTOP_STARTUP_ID (X11 startup notification).
QByteArray startupActivationToken();

// Tokens travel between processes; anything but a short run of visible
// ASCII is dropped, so a token can carry nothing else.
QByteArray sanitisedActivationToken(const QByteArray& token);

// Delivers the request and returns without waiting for the other copy to act.
// False when no copy of that id listens (no frame yet, or a stale id) or the
// request could not be handed over within `timeoutMs`.
bool requestWindowRaise(const QString& instanceName, qint64 processId, const QByteArray& activationToken,
                        int timeoutMs = 500);

}  // namespace platform
