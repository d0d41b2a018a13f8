/*
 * Checks how one process asks another to raise its window through a local socket whose path is
 * made from an instance name and a process id. Server and requests live in the same test process,
 * so a request addresses the test's own id and its token arrives once events are processed. Other
 * tests cover requests that find no listener, long names, clearing dead sockets, and where the
 * activation token comes from.
 */
#include "support/RuntimeSandbox.h"

#include "platform/instances/WindowRaiseRequest.h"
#include "platform/instances/WindowRaiseServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The tokens of the requests the server reported, gathered while events run.
class RaiseRecorder {
public:
    // The connection has no receiver object that would end it, so no raise may be reported after
    // the recorder is gone.
    explicit RaiseRecorder(platform::WindowRaiseServer& server)
    {
        QObject::connect(&server, &platform::WindowRaiseServer::raiseRequested,
                         [this](const QByteArray& token) { m_tokens.push_back(token); });
    }
    // `count` is the total since the recorder was built, not since the last call: the second
    // request waits for 2. It gives up after five seconds and answers false.
    bool waitFor(std::size_t count)
    {
        QDeadlineTimer deadline(5000);
        while (m_tokens.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return m_tokens.size() >= count;
    }
    const std::vector<QByteArray>& tokens() const { return m_tokens; }

private:
    std::vector<QByteArray> m_tokens;
};

TEST(WindowRaise, ARequestReachesTheListenerOfThatProcessWithItsToken)
{
    RuntimeSandbox sandbox;
    platform::WindowRaiseServer server(QStringLiteral("raise test"));
    ASSERT_TRUE(server.isListening()) << qPrintable(server.errorString());
    RaiseRecorder raised(server);

    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_TRUE(platform::requestWindowRaise(QStringLiteral("raise test"), self, "token_TIME42"));
    ASSERT_TRUE(raised.waitFor(1));
    EXPECT_EQ(raised.tokens().at(0), QByteArray("token_TIME42"));

    // A token that could carry anything else arrives empty.
    EXPECT_TRUE(platform::requestWindowRaise(QStringLiteral("raise test"), self, "bad token\nsecond line"));
    ASSERT_TRUE(raised.waitFor(2));
    EXPECT_EQ(raised.tokens().at(1), QByteArray());
}

TEST(WindowRaise, NobodyListeningMeansNoRaise)
{
    RuntimeSandbox sandbox;
    const qint64 self = QCoreApplication::applicationPid();
    // Another instance name, a process without a listener, a stale socket file.
    platform::WindowRaiseServer server(QStringLiteral("raise test"));
    // Each of these requests misses the running server by one part only: the name, the process id,
    // or an id that is no process.
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("other name"), self, {}));
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("raise test"), self + 1, {}));
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("raise test"), 0, {}));
    // Linux process ids stay below 4194305, so this one can never belong to a running process.
    const QString stale = platform::windowRaiseSocketPath(QStringLiteral("stale"), 4'999'999);
    // The temporary QFile closes at the end of the statement and leaves an empty ordinary file, on
    // which nobody can listen.
    QFile(stale).open(QIODevice::WriteOnly);
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("stale"), 4'999'999, {}));
}

TEST(WindowRaise, LongInstanceNamesStillGiveAUsableSocket)
{
    RuntimeSandbox sandbox;
    const QString name(200, QLatin1Char('n'));
    const QString path = platform::windowRaiseSocketPath(name, 123);
    // A Linux socket address holds 108 bytes including the closing zero. A name of 200 letters
    // cannot fit whole, yet the path must be the same on each call, as both sides work it out for
    // themselves, and differ between names.
    EXPECT_LE(QFile::encodeName(path).size(), 107);
    EXPECT_EQ(path, platform::windowRaiseSocketPath(name, 123));
    EXPECT_NE(path, platform::windowRaiseSocketPath(QString(200, QLatin1Char('m')), 123));

    platform::WindowRaiseServer server(name);
    EXPECT_TRUE(server.isListening());
}

// A socket file whose listener is gone, as a killed copy leaves it.
void leaveDeadSocket(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The closing zero comes from the address being cleared above, so the path must be shorter
    // than sun_path.
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() creates the file and close() does not remove it. As listen() is never called,
    // connecting to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(WindowRaise, OnlySocketsNobodyAnswersOnAreCleared)
{
    RuntimeSandbox sandbox;
    const QString name = QStringLiteral("clear test");
    const QString longName(200, QLatin1Char('n'));
    const QString dead = platform::windowRaiseSocketPath(name, 4'999'990);
    const QString deadLong = platform::windowRaiseSocketPath(longName, 4'999'991);
    // This name begins with the one being cleared, so matching the start of the file name is not
    // enough.
    const QString otherName = platform::windowRaiseSocketPath(QStringLiteral("clear test 2"), 4'999'992);
    const QString notASocket = platform::windowRaiseSocketPath(name, 4'999'993);
    // The trailing letter means that the end of the name is no process id, so the file must stay
    // although its socket is dead.
    const QString notAnId = platform::windowRaiseSocketPath(name, 4'999'994) + QStringLiteral("x");
    for (const QString& path : {dead, deadLong, otherName, notAnId})
        leaveDeadSocket(path);
    QFile(notASocket).open(QIODevice::WriteOnly);
    platform::WindowRaiseServer alive(name);
    ASSERT_TRUE(alive.isListening());
    const QString alivePath = platform::windowRaiseSocketPath(name, QCoreApplication::applicationPid());

    // Of the files for this name only `dead` counts: the others are an ordinary file, a name
    // without a proper id, and a socket with a listener.
    EXPECT_EQ(platform::clearUnansweredWindowSockets(name), 1);
    // The shortened form of a long name must be recognised as well.
    EXPECT_EQ(platform::clearUnansweredWindowSockets(longName), 1);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(deadLong));
    for (const QString& kept : {otherName, notASocket, notAnId, alivePath})
        EXPECT_TRUE(QFileInfo::exists(kept)) << qPrintable(kept);
}

TEST(WindowRaise, TheStartsTokenComesFromTheDesktopsVariables)
{
    const QByteArray savedWayland = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedX11 = qgetenv("DESKTOP_STARTUP_ID");
    qputenv("DESKTOP_STARTUP_ID", "x11-id_TIME7");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(platform::startupActivationToken(), QByteArray("x11-id_TIME7"));
    // With both variables set, the Wayland token wins over the X11 one.
    qputenv("XDG_ACTIVATION_TOKEN", "wayland-token");
    EXPECT_EQ(platform::startupActivationToken(), QByteArray("wayland-token"));
    qputenv("XDG_ACTIVATION_TOKEN", savedWayland);
    qputenv("DESKTOP_STARTUP_ID", savedX11);
    // qputenv() with an empty value leaves the variable set but empty, so one that was unset
    // before has to be removed again.
    if (savedWayland.isEmpty())
        qunsetenv("XDG_ACTIVATION_TOKEN");
    if (savedX11.isEmpty())
        qunsetenv("DESKTOP_STARTUP_ID");
}

}  // namespace
