#include "platform/instances/WindowActivation.h"

#include "platform/instances/WaylandAttention.h"
#include "platform/instances/X11StartupActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace platform {

void activateWindowWithToken(QWindow& window, const QByteArray& activationToken)
{
    const QString platformName = QGuiApplication::platformName();
    if (platformName.startsWith(QLatin1String("wayland"))) {
        // Without a token the compositor refuses the focus: the window asks
        // for the user's attention instead, so the user sees it is there.
        if (activationToken.isEmpty()) {
            requestWaylandAttention(window);
            return;
        }
        // Wayland's Qt takes the token from the environment when it asks
        // the compositor for the focus.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    }
    window.raise();
    // Qt would ask with the time of our own last event, too old for a window
    // manager that prevents focus stealing, and would ask again with it once
    // a minimised window is mapped; the other start's id carries the user's
    // time.
    if (!activationToken.isEmpty() && platformName == QLatin1String("xcb")) {
        // Qt's own requests must reach the server first, or its older user
        // time would overwrite ours.
        QGuiApplication::sync();
        if (activateWithStartupId(window.winId(), activationToken))
            return;
    }
    window.requestActivate();
}

}  // namespace platform
