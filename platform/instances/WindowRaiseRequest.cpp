/*
 * Names one local socket per process, hands a raise request to it and sweeps up sockets left
 * behind. The asking and the listening copy both take the path from windowRaiseSocketPath, so they
 * agree on it knowing just the instance name and process id. The sweep builds its prefixes from
 * the same helpers, and it unlinks a file after a test connection has been refused. A change to
 * the naming therefore has to reach both sides and the sweep together.
 */
#include "platform/instances/WindowRaiseRequest.h"

#include "platform/files/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr qsizetype kMaxTokenLength = 512;
// sun_path holds 108 bytes with the terminating zero.
constexpr qsizetype kMaxSocketPath = 107;

QString socketPrefix(const QString& instanceName)
{
    return QStringLiteral("COXInstanceManager_Window_%1_").arg(instanceName);
}

QString socketName(const QString& instanceName, qint64 processId)
{
    return socketPrefix(instanceName) + QString::number(processId);
}

// Sixteen hex digits, 64 bits of the hash, give a short ASCII name whatever the length or script
// of the instance name.
QString instanceDigest(const QString& instanceName)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Whether `path` is a window socket under `prefix` (a path too): the
// prefix, then a process id, and a socket.
bool isWindowSocket(const QString& path, const QString& prefix)
{
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return false;
    bool isNumber = false;
    // The whole rest must be a number. For instance "A" the socket of instance "A_B" leaves
    // "B_123", which does not convert, so another instance's socket stays.
    path.mid(prefix.size()).toLongLong(&isNumber);
    struct stat info {};
    return isNumber && ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// A listener, even one too busy to accept, takes the connection into its
// backlog or says it is full; only a socket nobody listens on refuses.
bool nobodyListens(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // False means "not known to be dead", so the caller keeps the file. The bound also leaves room
    // for the terminating zero that the zeroed address supplies.
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    // Non-blocking, so a full backlog fails at once with another error instead of holding up the
    // sweep.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // errno is read before close, which could overwrite it.
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                         errno == ECONNREFUSED;
    ::close(fd);
    return refused;
}

}  // namespace

QString windowRaiseSocketPath(const QString& instanceName, qint64 processId)
{
    const RuntimeFolder folder = privateRuntimeFolder();
    if (folder.path.isEmpty())
        return {};
    const QString path = runtimeObjectPath(folder.path, socketName(instanceName, processId));
    // Encoded bytes are measured, not characters, because one non-ASCII letter can take several
    // bytes in the path.
    if (QFile::encodeName(path).size() <= kMaxSocketPath)
        return path;
    // A long instance name is replaced by a digest of it, the same in every copy.
    return runtimeObjectPath(folder.path, socketName(instanceDigest(instanceName), processId));
}

int clearUnansweredWindowSockets(const QString& instanceName)
{
    const RuntimeFolder folder = privateRuntimeFolder();
    if (folder.path.isEmpty())
        return 0;
    // Both forms can exist for one instance name: the length test includes the process id, so a
    // short id may fit where a longer one needs the digest.
    const QString prefixes[] = {runtimeObjectPath(folder.path, socketPrefix(instanceName)),
                                runtimeObjectPath(folder.path, socketPrefix(instanceDigest(instanceName)))};
    int removed = 0;
    // QDir::System is what makes Qt list sockets; without it the sweep would find none.
    const QStringList names = QDir(folder.path).entryList(QDir::System | QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = folder.path + QLatin1Char('/') + name;
        const bool ours = std::any_of(std::begin(prefixes), std::end(prefixes),
                                      [&path](const QString& prefix) { return isWindowSocket(path, prefix); });
        if (ours && nobodyListens(path) && ::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
    }
    return removed;
}

QByteArray startupActivationToken()
{
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    // An empty Wayland variable counts as unset. A malformed one does not fall back to the X11 id;
    // it yields an empty token.
    return sanitisedActivationToken(wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland);
}

QByteArray sanitisedActivationToken(const QByteArray& token)
{
    // An overlong token is dropped, not cut, since a shortened one would no longer match what the
    // desktop gave out.
    if (token.size() > kMaxTokenLength)
        return {};
    for (const char c : token) {
        // The range leaves out space and newline, so a token cannot break the one-line request.
        // Bytes above 127 fail one of the two tests whether char is signed or not.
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
    // An empty or rejected token still sends the newline, which is a complete request without a
    // token.
    socket.write(sanitisedActivationToken(activationToken) + '\n');
    // The buffer is checked first because waitForBytesWritten answers false when nothing is left
    // to write. Connecting and writing each get the full timeoutMs.
    const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

}  // namespace platform
