#include "platform/DisplayModes.h"
#include "platform/QtScreenDisplayModes.h"
#include "platform/RandrDisplayModes.h"

#include "support/TestXServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

constexpr char childFlag[] = "LUMORA_X11_SESSION_CHILD";

// Qt picks its platform once per process, so the X11 session is this same
// program run again on a private Xvfb. Qt is sent there with -display while
// $DISPLAY names no server: the layer must follow Qt, not the environment.
// Qt scales that screen by 2, which the Qt screen layer must undo: it
// answers device pixels, as RandR does.
TEST(SystemDisplayModes, X11SessionGetsRandrOnQtsOwnDisplay)
{
    if (qEnvironmentVariableIsSet(childFlag)) {
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        const auto modes = platform::systemDisplayModes();
        ASSERT_NE(dynamic_cast<platform::RandrDisplayModes*>(modes.get()), nullptr);
        platform::DisplayMode current;
        ASSERT_TRUE(modes->currentMode(current));
        EXPECT_EQ(current.width, 1280u);
        EXPECT_EQ(current.height, 1024u);
        EXPECT_EQ(current.bitsPerPixel, 24u);

        platform::QtScreenDisplayModes qtScreen;
        platform::DisplayMode seenByQt;
        ASSERT_TRUE(qtScreen.currentMode(seenByQt));
        EXPECT_EQ(seenByQt.width, 1280u);
        EXPECT_EQ(seenByQt.height, 1024u);
        EXPECT_EQ(seenByQt.bitsPerPixel, 24u);
        return;
    }

    TestXServer server(TestXServer::Xvfb{"1280x1024x24"});
    if (!server.running())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65001"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SystemDisplayModes.X11SessionGetsRandrOnQtsOwnDisplay"),
                 QStringLiteral("-display"), QString::fromStdString(server.name())});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
