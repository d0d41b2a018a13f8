#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

// The listening end of window raising (see WindowRaiseRequest.h): one socket
// per running copy, named from the instance name and this process's id.
namespace platform {

class WindowRaiseServer : public QObject {
    Q_OBJECT
public:
    explicit WindowRaiseServer(const QString& instanceName, QObject* parent = nullptr);
    ~WindowRaiseServer() override;

    bool isListening() const { return m_server.isListening(); }
    QString errorString() const { return m_server.errorString(); }

signals:
    // Another start asked for our window; the token may be empty.
    void raiseRequested(const QByteArray& activationToken);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QLocalServer m_server;
};

}  // namespace platform
