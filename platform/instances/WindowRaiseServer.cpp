#include "platform/instances/WindowRaiseServer.h"

#include "platform/instances/WindowRaiseRequest.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

namespace platform {
namespace {

constexpr qint64 kMaxRequestLength = 1024;
constexpr int kRequestTimeoutMs = 2000;

}  // namespace

WindowRaiseServer::WindowRaiseServer(const QString& instanceName, QObject* parent) : QObject(parent)
{
    const QString path = windowRaiseSocketPath(instanceName, QCoreApplication::applicationPid());
    if (path.isEmpty())
        return;
    // A socket file of that name can only be left by a killed copy that had
    // our process id; nobody listens on it any more.
    QLocalServer::removeServer(path);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &WindowRaiseServer::acceptConnections);
    m_server.listen(path);
}

WindowRaiseServer::~WindowRaiseServer()
{
    m_server.close();
}

void WindowRaiseServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readRequest(socket); });
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void WindowRaiseServer::readRequest(QLocalSocket* socket)
{
    if (socket->property("answered").toBool())
        return;
    if (!socket->canReadLine() && socket->state() == QLocalSocket::ConnectedState &&
        socket->bytesAvailable() < kMaxRequestLength)
        return;
    socket->setProperty("answered", true);
    const QByteArray line = socket->readLine(kMaxRequestLength).trimmed();
    socket->disconnectFromServer();
    emit raiseRequested(sanitisedActivationToken(line));
}

}  // namespace platform
