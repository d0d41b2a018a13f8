#include "app/InstanceWindowListener.h"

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
    // Wayland's Qt takes the activation token from the environment when it
    // asks the compositor for the focus.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    window.showNormal();
    window.raise();
    window.activateWindow();
}
