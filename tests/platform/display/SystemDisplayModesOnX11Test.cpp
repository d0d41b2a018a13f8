#include "platform/display/DisplayModes.h"
#include "platform/display/QtScreenDisplayModes.h"
#include "platform/display/RandrDisplayModes.h"
#include "platform/display/X11ScreenDisplayModes.h"

#include "support/TestXServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

constexpr char childFlag[] = "LUMORA_X11_SESSION_CHILD";
constexpr char layerFlag[] = "LUMORA_X11_SESSION_LAYER";

// Qt picks its platform once per process, so each X11 session is this same
// program run again on a private Xvfb. Qt is sent there with -display while
// $DISPLAY names no server: the layer must follow Qt, not the environment.
// Qt scales the screen, by whole and fractional factors, which the layer
// must not show: it answers the server's device pixels, with RandR or
// without.
TEST(SystemDisplayModes, X11SessionsAnswerTheServersPixelsAtEveryScale)
{
    if (qEnvironmentVariableIsSet(childFlag)) {
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        const auto modes = platform::systemDisplayModes();
        if (qEnvironmentVariable(layerFlag) == QLatin1String("randr"))
            ASSERT_NE(dynamic_cast<platform::RandrDisplayModes*>(modes.get()), nullptr);
        else
            ASSERT_NE(dynamic_cast<platform::X11ScreenDisplayModes*>(modes.get()), nullptr);
        platform::DisplayMode current;
        ASSERT_TRUE(modes->currentMode(current));
        EXPECT_EQ(current.width, 1280u);
        EXPECT_EQ(current.height, 1024u);
        EXPECT_EQ(current.bitsPerPixel, 24u);
        return;
    }

    struct Session {
        const char* layer;
        std::vector<std::string> serverOptions;
        const char* scale;
    };
    const Session sessions[] = {
        {"randr", {}, "2"},
        {"randr", {}, "1.5"},
        {"screen", {"-extension", "RANDR"}, "1"},
        {"screen", {"-extension", "RANDR"}, "1.5"},
        {"screen", {"-extension", "RANDR"}, "2"},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(std::string(session.layer) + " at scale " + session.scale);
        TestXServer server(TestXServer::Xvfb{"1280x1024x24", session.serverOptions});
        if (!server.running())
            GTEST_SKIP() << "Xvfb is not installed";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
        environment.insert(QString::fromLatin1(layerFlag), QString::fromLatin1(session.layer));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65001"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(session.scale));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SystemDisplayModes.X11SessionsAnswerTheServersPixelsAtEveryScale"),
                     QStringLiteral("-display"), QString::fromStdString(server.name())});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

} // namespace
