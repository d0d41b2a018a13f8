/*
 * Sends raise requests to a listener in the same process and checks what arrives. A request is
 * addressed by instance name and process id, which together determine the socket path, and it
 * succeeds only where something listens there. The server reports each request through a signal,
 * so the tests must run the event loop before looking at the recorded tokens. Reading the
 * activation token from the environment is checked separately.
 */
#include "support/RuntimeSandbox.h"

#include "platform/WindowRaiseRequest.h"
#include "platform/WindowRaiseServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <vector>

#include <unistd.h>

namespace {

// The tokens of the requests the server reported, gathered while events run.
class RaiseRecorder {
public:
    explicit RaiseRecorder(platform::WindowRaiseServer& server)
    {
        // The lambda holds this and the connection has no context object to end it, so the
        // recorder must stay alive and in place while the server can still emit.
        QObject::connect(&server, &platform::WindowRaiseServer::raiseRequested,
                         [this](const QByteArray& token) { m_tokens.push_back(token); });
    }
    // Counts all tokens since construction, not new ones: after one request has been seen, the
    // next is awaited with waitFor(2). It gives up after five seconds.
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
    // The request itself still counts; only its token is dropped.
    ASSERT_TRUE(raised.waitFor(2));
    EXPECT_EQ(raised.tokens().at(1), QByteArray());
}

TEST(WindowRaise, NobodyListeningMeansNoRaise)
{
    RuntimeSandbox sandbox;
    const qint64 self = QCoreApplication::applicationPid();
    // Another instance name, a process without a listener, a stale socket file.
    platform::WindowRaiseServer server(QStringLiteral("raise test"));
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("other name"), self, {}));
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("raise test"), self + 1, {}));
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("raise test"), 0, {}));
    const QString stale = platform::windowRaiseSocketPath(QStringLiteral("stale"), 4'999'999);
    // Leaves a plain file at the socket path, so the file being there must not pass for a
    // listener.
    QFile(stale).open(QIODevice::WriteOnly);
    EXPECT_FALSE(platform::requestWindowRaise(QStringLiteral("stale"), 4'999'999, {}));
}

TEST(WindowRaise, LongInstanceNamesStillGiveAUsableSocket)
{
    RuntimeSandbox sandbox;
    const QString name(200, QLatin1Char('n'));
    const QString path = platform::windowRaiseSocketPath(name, 123);
    // A Unix socket address on Linux has 108 bytes for the path including the closing null, so a
    // 200-character name has to be shortened.
    EXPECT_LE(QFile::encodeName(path).size(), 107);
    EXPECT_EQ(path, platform::windowRaiseSocketPath(name, 123));
    // Shortening must not make two long names share a socket.
    EXPECT_NE(path, platform::windowRaiseSocketPath(QString(200, QLatin1Char('m')), 123));

    platform::WindowRaiseServer server(name);
    EXPECT_TRUE(server.isListening());
}

TEST(WindowRaise, TheStartsTokenComesFromTheDesktopsVariables)
{
    const QByteArray savedWayland = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray savedX11 = qgetenv("DESKTOP_STARTUP_ID");
    qputenv("DESKTOP_STARTUP_ID", "x11-id_TIME7");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_EQ(platform::startupActivationToken(), QByteArray("x11-id_TIME7"));
    qputenv("XDG_ACTIVATION_TOKEN", "wayland-token");
    // With both variables set, XDG_ACTIVATION_TOKEN wins.
    EXPECT_EQ(platform::startupActivationToken(), QByteArray("wayland-token"));
    qputenv("XDG_ACTIVATION_TOKEN", savedWayland);
    qputenv("DESKTOP_STARTUP_ID", savedX11);
    // qgetenv() gives an empty array for an unset variable too, so an empty saved value is put
    // back as unset.
    if (savedWayland.isEmpty())
        qunsetenv("XDG_ACTIVATION_TOKEN");
    if (savedX11.isEmpty())
        qunsetenv("DESKTOP_STARTUP_ID");
}

}  // namespace
