#include "viewing/ScrollRequest.h"
#include "viewing/ViewHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A desktop of two screens side by side, the second scaled by 2. The
// platform reads it when the QApplication starts, which the shared test
// main does after static initialisation.
QTemporaryDir& ConfigFolder()
{
    static QTemporaryDir folder;
    return folder;
}

const bool twoScreens = [] {
    const QString path = ConfigFolder().filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({"screens": [
        {"name": "plain", "x": 0, "y": 0, "width": 1600, "height": 1200, "dpr": 1.0},
        {"name": "scaled", "x": 1600, "y": 0, "width": 1600, "height": 1200, "dpr": 2.0}]})");
    file.close();
    return qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}();

// The window moves to the other screen: the view's device pixels double or
// halve, and no resize tells it.
class ScreenChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(twoScreens);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        host.Show(view);
        ASSERT_EQ(view.devicePixelRatioF(), 1.0);
    }

    void MoveTo(int screen)
    {
        host.window.windowHandle()->setScreen(QGuiApplication::screens().at(screen));
        Flush();
        ASSERT_EQ(view.devicePixelRatioF(), screen == 0 ? 1.0 : 2.0);
    }

    RecordingWindow view;
    Host host{{400, 300}};
};

TEST_F(ScreenChange, FitModeRefitsToTheNewDevicePixels)
{
    view.SetContentSize({1600, 1200}, {100, 100}, {16, 16});
    view.SetFitMode(true);
    const struct {
        int screen;
        int zoom;
    } steps[] = {{0, 25}, {1, 50}, {0, 25}};
    for (const auto& step : steps) {
        MoveTo(step.screen);
        EXPECT_EQ(view.GetZoom(), step.zoom) << "on screen " << step.screen;
        EXPECT_FALSE(view.IsHorizontalBarShown() || view.IsVerticalBarShown());
    }
}

TEST_F(ScreenChange, AFixedZoomGetsTheNewRangeAndReachesTheEnd)
{
    view.SetContentSize({1000, 100}, {100, 100}, {16, 16});
    for (const int screen : {1, 0, 1}) {
        MoveTo(screen);
        ASSERT_EQ(view.GetZoom(), 100);
        ASSERT_TRUE(view.IsHorizontalBarShown()) << screen;
        const int client = view.GetClientSize().width();
        EXPECT_EQ(client, 400 * static_cast<int>(view.devicePixelRatioF()));
        view.ScrollByCode(HorizontalScrollCode(ScrollRequest::Bottom), 0, true);
        EXPECT_EQ(view.GetScrollPosition().x(), 1000 - client) << "on screen " << screen;
        view.ScrollByCode(HorizontalScrollCode(ScrollRequest::Top), 0, true);
    }
}

} // namespace
