#include "display/DialogDriving.h"
#include "display/FakeDisplayModes.h"
#include "display/ModalScript.h"
#include "ProbeProcess.h"
#include "support/RuntimeSandbox.h"
#include "support/ScopedEnvironment.h"

#include "app/CPictalApp.h"

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Start-up with a display the test describes, in a settings folder and a
// run-time folder of its own.
class StartUp : public ::testing::Test {
protected:
    StartUp() { m_environment.set("XDG_CONFIG_HOME", m_config.path().toLocal8Bit()); }

    // A display at `bits` whose modes include one deeper mode of the same size.
    void setDisplay(std::uint32_t bits, bool drawsWindows = true)
    {
        m_display.current = displayMode(1280, 1024, bits, 60, 1);
        m_display.modes = {*m_display.current, displayMode(1280, 1024, 32, 60, 2)};
        m_display.drawsWindows = drawsWindows;
    }

    // Runs InitInstance on an application that uses this test's display.
    bool initInstance()
    {
        m_app = std::make_unique<CPictalApp>([this] { return std::make_unique<Forwarding>(m_display); });
        return m_app->InitInstance();
    }

    bool settingsWritten() const { return !QDir(m_config.path()).isEmpty(); }

    FakeDisplayModes m_display;
    std::unique_ptr<CPictalApp> m_app;

private:
    // Hands the test's fake to the application without giving it away.
    class Forwarding : public DisplayModes {
    public:
        explicit Forwarding(DisplayModes& to) : m_to(to) {}
        bool currentMode(DisplayMode& mode) override { return m_to.currentMode(mode); }
        bool mode(std::uint32_t index, DisplayMode& mode) override { return m_to.mode(index, mode); }
        int apply(const DisplayMode& mode) override { return m_to.apply(mode); }
        bool canDrawWindows() override { return m_to.canDrawWindows(); }

    private:
        DisplayModes& m_to;
    };

    RuntimeSandbox m_runtime;
    QTemporaryDir m_config;
    ScopedEnvironment m_environment;
};

TEST_F(StartUp, ADeepEnoughDisplayGoesStraightToTheFrame)
{
    setDisplay(24);
    ModalScript script({});
    EXPECT_TRUE(initInstance());
    EXPECT_EQ(script.unexpected(), 0);
    ASSERT_NE(m_app->mainWindow(), nullptr);
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
    EXPECT_FALSE(settingsWritten());
}

TEST_F(StartUp, CancelInTheGateLeavesNoFrameAndNoSettings)
{
    setDisplay(8);
    ModalScript script({clickCancel});
    EXPECT_FALSE(initInstance());
    EXPECT_EQ(script.handled(), 1);
    EXPECT_EQ(m_app->mainWindow(), nullptr);
    EXPECT_TRUE(m_display.applied.empty());
    EXPECT_FALSE(settingsWritten());
}

TEST_F(StartUp, ARefusedParameterIsReportedAndTheFrameStillShows)
{
    setDisplay(8);
    m_display.applyResult = DISP_CHANGE_BADPARAM;
    QString message;
    ModalScript script({clickOk, [&](QWidget* modal) {
                            if (auto* box = qobject_cast<QMessageBox*>(modal))
                                message = box->text();
                            modal->close();
                        }});
    EXPECT_TRUE(initInstance());
    EXPECT_EQ(script.handled(), 2);
    EXPECT_TRUE(message.startsWith("An invalid parameter was passed in."));
    ASSERT_EQ(m_display.applied.size(), 1u);
    ASSERT_NE(m_app->mainWindow(), nullptr);
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
}

TEST_F(StartUp, ADisplayThatDrawsNothingGetsTheSentenceOnStandardErrorAndEnds)
{
    setDisplay(8, false);
    ModalScript script({});
    testing::internal::CaptureStderr();
    const bool goesOn = initInstance();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(goesOn);
    EXPECT_EQ(script.unexpected(), 0) << "no window of any kind";
    EXPECT_NE(said.find("Your computer is currently running in 8-bit color mode. "
                        "For proper operation more than 256 colors are required.\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(m_app->mainWindow(), nullptr);
    EXPECT_TRUE(m_display.applied.empty());
    EXPECT_FALSE(settingsWritten());
}

// Once its close sequence has run, the copy is out of the table although
// the application and Qt are still there: their teardown may hang, and a
// later start must not end quietly meanwhile.
TEST_F(StartUp, AfterTheCloseALaterStartGoesOnWhileThisCopyIsStillEnding)
{
    setDisplay(24);
    ModalScript script({});
    ASSERT_TRUE(initInstance());
    const auto laterStart = [] {
        ProbeProcess later({QStringLiteral("Corvane Lumora 1"), QStringLiteral("--no-activate")});
        const QString verdict = later.readLine().section(QLatin1Char(' '), 0, 0);
        later.quit(); // so it leaves the table on its own
        return verdict;
    };
    EXPECT_EQ(laterStart(), QStringLiteral("exceeded=1")) << "while the frame is open";
    m_app->mainWindow()->close();
    EXPECT_EQ(laterStart(), QStringLiteral("exceeded=0")) << "after the close";
}

} // namespace
