#pragma once

#include "platform/instances/WindowRaiseServer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;

// Lets a later start of the program bring this copy's main window forward:
// listens under the instance name and this process's id, and on a request
// restores the window to its normal state and activates it.
class InstanceWindowListener : public QObject {
    Q_OBJECT
public:
    InstanceWindowListener(const QString& instanceName, QWidget& window, QObject* parent = nullptr);

    bool isListening() const { return m_server.isListening(); }

signals:
    // After the window was restored and activated, with the token that came
    // with the request; for observers.
    void windowRaised(const QByteArray& activationToken);

private:
    void RaiseWindow(const QByteArray& activationToken);

    QWidget& m_window;
    platform::WindowRaiseServer m_server;
};

// From minimised or maximised back to the normal size and position, then to
// the front with the keyboard focus. The token, when the start that asked
// had one, lets the desktop grant the focus.
void RestoreAndActivateWindow(QWidget& window, const QByteArray& activationToken);
