/*
 * Shows generated pictures in a 300 x 200 window at scale factor 2 and compares the grabbed 600 x
 * 400 device pixels with the picture's own. The fixture writes a pattern to a file, loads it and
 * hands it to the view; the pixel count then asks the view for its scroll position and client size
 * to know which part of the picture should be on screen. The tests look at a large picture, the
 * ring round a small one and a chain of scroll steps.
 */
#include "imaging/CxImage.h"
#include "viewing/CPictureView.h"
#include "viewing/PictureFiles.h"
#include "viewing/ScrollRequest.h"
#include "viewing/ViewHarness.h"

#include <QWheelEvent>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The scale factor is fixed when the QApplication starts, which the shared
// test main does after static initialisation.
const bool scaledByTwo = [] { return qputenv("QT_SCALE_FACTOR", "2"); }();

// Every picture pixel differs from its neighbours, so any stretch or shift
// of even one device pixel shows.
QImage Pattern(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) % 2) * 255));
    return picture;
}

class HighDpiView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scaledByTwo);
        host.Show(view);
        // The sizes and positions in the tests hold for this ratio alone; a failed assertion here
        // keeps the test body from running.
        ASSERT_EQ(view.devicePixelRatioF(), 2.0);
        background = QApplication::palette().color(QPalette::Active, QPalette::Button);
    }

    void Show(const QImage& pattern)
    {
        picture.Load(files.Write("pattern.png", pattern), 0);
        ASSERT_TRUE(view.SetPicture(&picture));
    }

    // Counts client pixels that differ from the picture at the scroll position.
    int WrongPixels(const QImage& pattern)
    {
        const QImage shot = host.Grab();
        EXPECT_EQ(shot.size(), host.window.size() * 2);
        const QPoint position = view.GetScrollPosition();
        // The picture must be shown at 100 percent and fill the client area, as otherwise the loop
        // would read outside the pattern.
        const QSize client = view.GetClientSize();
        int wrong = 0;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x)
                wrong += shot.pixel(x, y) != pattern.pixel(x + position.x(), y + position.y());
        return wrong;
    }

    PictureFiles files;
    // Declared before the view, which is given its address, so the picture is destroyed after the
    // view.
    CxImage picture;
    CPictureView view;
    Host host{{300, 200}};
    QColor background;
};

TEST_F(HighDpiView, AtActualPixelsOnePicturePixelIsOneDevicePixel)
{
    const QImage pattern = Pattern({1000, 800});
    Show(pattern);
    EXPECT_EQ(view.GetZoomedSize(), QSize(1000, 800));
    EXPECT_EQ(WrongPixels(pattern), 0);
}

TEST_F(HighDpiView, TheRingIsOneDevicePixelWide)
{
    Show(Pattern({101, 51}));
    // 600 x 400 device pixels: origin ((600 - 101) / 2, (400 - 51) / 2).
    const QPoint origin(249, 174);
    const QImage shot = host.Grab();
    // The picture covers columns 249 to 349 and rows 174 to 224. The ring is therefore at columns
    // 248 and 350, with background again at 247 and 351, and row 200 crosses both sides.
    EXPECT_EQ(QColor(shot.pixel(origin - QPoint(1, 1))), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(origin.x() - 1, 200)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(origin.x() - 2, 200)), background);
    EXPECT_EQ(QColor(shot.pixel(origin.x() + 101, 200)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(origin.x() + 102, 200)), background);
    EXPECT_EQ(shot.pixel(origin), Pattern({101, 51}).pixel(0, 0));
}

TEST_F(HighDpiView, StepsAreDevicePixelsAndScrolledPixelsStayExact)
{
    const QImage pattern = Pattern({1500, 1200});
    Show(pattern);
    struct Case {
        std::function<void()> scroll;
        QPoint position;
        const char* what;
    };
    // The steps build on one another, so their order matters: each position is the sum so far,
    // such as 16 + 3 = 19 across and 101 + 48 = 149 down.
    const Case cases[] = {
        {[&] { view.ScrollByCode(VerticalScrollCode(ScrollRequest::PageDown), 0, true); }, {0, 100}, "a page: 50 logical pixels, moved"},
        {[&] { view.ScrollByCode(HorizontalScrollCode(ScrollRequest::LineDown), 0, true); }, {16, 100}, "a line: 8 logical pixels, moved"},
        {[&] { view.ScrollByOffset(0, 1, true); }, {16, 101},
         "one device pixel: half a logical one, repainted"},
        {[&] { view.ScrollByOffset(3, 0, true); }, {19, 101}, "three device pixels"},
        {[&] {
             const QPointF at(100, 100);
             QWheelEvent notch(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&view, &notch);
         }, {19, 149}, "a wheel notch: 48 device pixels"},
    };
    ASSERT_EQ(WrongPixels(pattern), 0);
    for (const Case& c : cases) {
        c.scroll();
        // A wrong position would spoil the later sums, so it ends the test; wrong pixels let the
        // remaining steps run.
        ASSERT_EQ(view.GetScrollPosition(), c.position) << c.what;
        EXPECT_EQ(WrongPixels(pattern), 0) << c.what;
    }
}

} // namespace
