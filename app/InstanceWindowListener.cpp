#include "app/InstanceWindowListener.h"

#include "platform/X11StartupActivation.h"

#include <QGuiApplication>
#include <QWidget>

InstanceWindowListener::InstanceWindowListener(const QString& instanceName, QWidget& window, QObject* parent)
    : QObject(parent), m_window(window), m_server(instanceName)
{
    connect(&m_server, &platform::WindowRaiseServer::raiseRequested, this, &InstanceWindowListener::RaiseWindow);
}

void InstanceWindowListener::RaiseWindow(const QByteArray& activationToken)
{
    RestoreAndActivateWindow(m_window, activationToken);
    emit windowRaised(activationToken);
}

void RestoreAndActivateWindow(QWidget& window, const QByteArray& activationToken)
{
    const QString platform = QGuiApplication::platformName();
    // Wayland's Qt takes the activation token from the environment when it
    // asks the compositor for the focus.
    if (!activationToken.isEmpty() && platform.startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window.showNormal();
    window.raise();
    window.activateWindow();
    // Qt asks with the time of our own last event, which may be too old for
    // the window manager; the other start's id carries the user's time.
    if (!activationToken.isEmpty() && platform == QLatin1String("xcb")) {
        // Qt's own requests must reach the server first, or its older user
        // time would overwrite ours.
        QGuiApplication::sync();
        platform::activateWithStartupId(window.winId(), activationToken);
    }
}
