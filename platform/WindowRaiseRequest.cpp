/*
 * Sends one line holding an activation token to a local socket whose name is built from an
 * instance name and a process id. windowRaiseSocketPath() computes that path, so a listener and a
 * sender agree on it by passing the same pair, and requestWindowRaise() connects and writes.
 */
#include "platform/WindowRaiseRequest.h"

#include "platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>

namespace platform {
namespace {

constexpr qsizetype kMaxTokenLength = 512;
// sun_path holds 108 bytes with the terminating zero.
constexpr qsizetype kMaxSocketPath = 107;

QString socketName(const QString& instanceName, qint64 processId)
{
    return QStringLiteral("COXInstanceManager_Window_%1_%2").arg(instanceName).arg(processId);
}

}  // namespace

QString windowRaiseSocketPath(const QString& instanceName, qint64 processId)
{
    const RuntimeFolder folder = privateRuntimeFolder();
    if (folder.path.isEmpty())
        return {};
    const QString path = runtimeObjectPath(folder.path, socketName(instanceName, processId));
    // The limit counts encoded bytes, not characters, so accented names reach it sooner.
    if (QFile::encodeName(path).size() <= kMaxSocketPath)
        return path;
    // A long instance name is replaced by a digest of it, the same in every copy.
    const QByteArray digest = QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return runtimeObjectPath(folder.path, socketName(QString::fromLatin1(digest), processId));
}

QByteArray startupActivationToken()
{
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return sanitisedActivationToken(wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland);
}

QByteArray sanitisedActivationToken(const QByteArray& token)
{
    if (token.size() > kMaxTokenLength)
        return {};
    for (const char c : token) {
        // Only visible ASCII passes, which keeps out the line break that ends the message. A bad
        // token is dropped whole, not trimmed.
        if (c < '!' || c > '~')
            return {};
    }
    return token;
}

bool requestWindowRaise(const QString& instanceName, qint64 processId, const QByteArray& activationToken,
                        int timeoutMs)
{
    const QString path = windowRaiseSocketPath(instanceName, processId);
    if (path.isEmpty() || processId <= 0)
        return false;
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // With an empty or refused token the line is just its line break, so the request still goes
    // out.
    socket.write(sanitisedActivationToken(activationToken) + '\n');
    // write() may already have sent everything; waitForBytesWritten() would then report false.
    const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace platform
