/*
 * Ties the raise server's request to a restore kept in a free function, which works on a window
 * that has no listener too.
 */
#include "app/InstanceWindowListener.h"

#include "platform/instances/WindowActivation.h"

#include <QWidget>
#include <QWindow>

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
    // Showing comes first because a widget has no windowHandle() until its native window exists,
    // and the activation needs that handle.
    window.showNormal();
    if (QWindow* handle = window.windowHandle())
        platform::activateWindowWithToken(*handle, activationToken);
}
