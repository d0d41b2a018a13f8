/*
 * Checks what the picture view paints, pixel by pixel, and how much work its painting asks for.
 * Most tests write a PNG, decode it into a CxImage, hand that to a view in a host window of known
 * size and compare a grab of the window with colours worked out by hand or read from the source
 * picture. The last test paints into a counting device instead, to measure how many picture pixels
 * a given region costs. The fixture shows the view before it reads the background colour that the
 * tests expect around a picture.
 */
#include "imaging/CxImage.h"
#include "viewing/CPictureHolder.h"
#include "viewing/CPictureView.h"
#include "viewing/PictureFiles.h"
#include "viewing/ScrollRequest.h"
#include "viewing/ViewHarness.h"

#include <QPaintEngine>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

const QColor Red(220, 20, 20);
const QColor Blue(20, 20, 220);
const QColor Black(0, 0, 0);

struct PixelCase {
    QPoint at;
    QColor expected;
    const char* what;
};

// A paint device that draws nothing and counts the picture pixels handed
// to it: what the view's painting made the imaging kit produce.
class PixelCountingDevice : public QPaintDevice {
public:
    explicit PixelCountingDevice(QSize size) : m_size(size) {}

    long long PicturePixels() const { return m_engine.pixels; }

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // A painter asks the device for its measures before it draws. The ratio of 1 keeps one device
    // pixel to one view pixel, so the counts can be compared with areas in client coordinates; 96
    // answers the remaining questions, among them the dots per inch.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 96;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawRects(const QRect*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Adds the area of the source rectangle, not of the target: an image part of 300 x 16 adds
        // 4800 however large it is drawn. Pixmaps and filled shapes add nothing, so the background
        // does not disturb the count.
        void drawImage(const QRectF&, const QImage&, const QRectF& source, Qt::ImageConversionFlags) override
        {
            pixels += static_cast<long long>(source.width() * source.height());
        }
        long long pixels = 0;
    };

    QSize m_size;
    // Mutable because paintEngine() is const but has to return a pointer through which the painter
    // changes the engine.
    mutable Engine m_engine;
};

class PictureView : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.Show(view);
        background = QApplication::palette().color(QPalette::Active, QPalette::Button);
        // Were the background red, a missing picture would look the same as a painted one.
        ASSERT_NE(background.rgb(), Red.rgb());
    }

    // Returns the image it was given, so that a load can stand inside the SetPicture call. The
    // caller keeps the image, and the view gets its address.
    CxImage& Load(CxImage& image, const QString& path)
    {
        image.Load(path, 0);
        EXPECT_TRUE(image.IsValid()) << path.toStdString();
        return image;
    }

    // Compares colour names, which hold red, green and blue but no alpha, and which read well in a
    // failure message.
    void ExpectPixels(const QImage& shot, const std::vector<PixelCase>& cases)
    {
        for (const PixelCase& c : cases)
            EXPECT_EQ(QColor(shot.pixel(c.at)).name(), c.expected.name())
                << c.what << " at " << c.at.x() << "," << c.at.y();
    }

    PictureFiles files;
    CPictureView view;
    // The origins worked out in the tests below rest on this client size.
    Host host{{300, 200}};
    QColor background;
};

TEST_F(PictureView, SmallPictureSitsCentredInItsRingOnTheBackground)
{
    CxImage picture;
    view.SetPicture(&Load(picture, files.Solid("red.png", {100, 50}, Red)));
    // The picture covers x 100 to 199 and y 75 to 124, and the ring is one pixel wide just outside
    // it, at x 99 and 200 and y 74 and 125. The cases probe both sides of these borders, so a
    // shift by one pixel fails.
    ASSERT_TRUE(view.HasPicture());
    // Origin ((300 - 100) / 2, (200 - 50) / 2) = (100, 75).
    ExpectPixels(host.Grab(), {
        {{100, 75}, Red, "picture top-left"},
        {{199, 124}, Red, "picture bottom-right"},
        {{99, 74}, Black, "ring corner"},
        {{99, 100}, Black, "ring left"},
        {{200, 100}, Black, "ring right"},
        {{150, 74}, Black, "ring top"},
        {{150, 125}, Black, "ring bottom"},
        {{200, 125}, Black, "ring corner"},
        {{98, 100}, background, "left of the ring"},
        {{201, 100}, background, "right of the ring"},
        {{150, 126}, background, "below the ring"},
        {{0, 0}, background, "corner"},
        {{299, 199}, background, "corner"},
    });
}

TEST_F(PictureView, WithCentringOffThePictureSitsAtTheTopLeft)
{
    CxImage picture;
    view.SetPicture(&Load(picture, files.Solid("red.png", {100, 50}, Red)));
    // At origin (0, 0) the left and top of the ring fall outside the client, so just its right
    // side at x 100 and its bottom at y 50 can be seen.
    view.SetContentAlignment(false);
    ExpectPixels(host.Grab(), {
        {{0, 0}, Red, "picture top-left"},
        {{99, 49}, Red, "picture bottom-right"},
        {{100, 0}, Black, "ring right"},
        {{0, 50}, Black, "ring bottom"},
        {{100, 50}, Black, "ring corner"},
        {{101, 20}, background, "right of the ring"},
        {{20, 51}, background, "below the ring"},
    });
}

TEST_F(PictureView, TheColumnATruncatedPictureLeavesShowsTheBackground)
{
    CxImage picture;
    view.SetPicture(&Load(picture, files.Solid("blue.png", {333, 100}, Blue)));
    host.Grab(); // at 100 % the picture covers the column first
    view.SetZoom(33);
    // 33 % of 333 is 109.89: the scroll model rounds it up to 110, while drawing cuts it to 109.
    // Column 95 + 109 = 204 therefore lies between the picture and the ring at 95 + 110 = 205, and
    // must not keep the blue painted there at 100 %.
    EXPECT_EQ(view.GetZoomedSize(), QSize(110, 33));
    // Origin ((300 - 110) / 2, (200 - 33) / 2) = (95, 83); drawn 109 wide.
    ExpectPixels(host.Grab(), {
        {{95, 90}, Blue, "first column"},
        {{203, 90}, Blue, "last drawn column"},
        {{204, 90}, background, "the column the picture leaves"},
        {{205, 90}, Black, "ring right, where the scroll model puts it"},
        {{94, 90}, Black, "ring left"},
        {{150, 115}, Blue, "last row"},
        {{150, 116}, Black, "ring bottom"},
    });
}

TEST_F(PictureView, TransparentPictureBlendsOnceOverTheBackgroundAlsoAfterScrolling)
{
    CxImage picture;
    view.SetPicture(&Load(picture, files.Solid("glass.png", {900, 700}, QColor(0, 200, 0, 128))));
    ASSERT_TRUE(view.IsVerticalBarShown());
    // The blend of one pass with alpha 128. For a background green of 240 it gives (240 * 127 +
    // 200 * 128) / 255 = 219; a second pass over that would give 209, well outside the tolerance
    // of 2.
    const QColor expected((background.red() * 127 + 0 * 128) / 255, (background.green() * 127 + 200 * 128) / 255,
                          (background.blue() * 127 + 0 * 128) / 255);
    // Leaves out the scroll bars, which the grab of the window also contains.
    const QRect client(QPoint(0, 0), view.GetClientSize());
    const auto expectUniform = [&](const char* after) {
        const QImage shot = host.Grab();
        const QColor seen(shot.pixel(10, 10));
        EXPECT_NEAR(seen.red(), expected.red(), 2) << after;
        EXPECT_NEAR(seen.green(), expected.green(), 2) << after;
        EXPECT_NEAR(seen.blue(), expected.blue(), 2) << after;
        int different = 0;
        // One pixel is checked against the blend and the rest against that pixel, so a strip
        // blended twice or left unpainted after a scroll shows up as a difference.
        for (int y = client.top(); y <= client.bottom(); ++y)
            for (int x = client.left(); x <= client.right(); ++x)
                different += shot.pixel(x, y) != seen.rgb();
        EXPECT_EQ(different, 0) << after;
    };
    expectUniform("first paint");
    view.ScrollByCode(VerticalScrollCode(ScrollRequest::LineDown), 0, true);
    expectUniform("a line down");
    view.ScrollByCode(HorizontalScrollCode(ScrollRequest::PageDown), 0, true);
    expectUniform("a page right");
    view.SetZoom(300);
    expectUniform("a zoom change");
}

TEST_F(PictureView, ScrolledPictureShowsTheRightPixels)
{
    // No two pixels of this picture are alike: red and green repeat after 256, and blue tells the
    // repeats apart. Pixel (300, 10) is (44, 10, 100), while (44, 10) is (44, 10, 0). A picture
    // drawn at a wrong offset cannot pass by chance.
    QImage stripes(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 100 + (y / 256) * 50));
    CxImage picture;
    view.SetPicture(&Load(picture, files.Write("stripes.png", stripes)));
    view.ScrollByCode(VerticalScrollCode(ScrollRequest::LineDown), 0, true);
    view.ScrollByCode(HorizontalScrollCode(ScrollRequest::PageDown), 0, true);
    view.ScrollByCode(VerticalScrollCode(ScrollRequest::PageDown), 0, true);
    const QImage shot = host.Grab();
    const QPoint position = view.GetScrollPosition();
    // One page right is 100; one line and one page down are 16 + 100 = 116.
    ASSERT_EQ(position, QPoint(100, 116));
    int wrong = 0;
    const QSize client = view.GetClientSize();
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x)
            wrong += shot.pixel(x, y) != stripes.pixel(x + position.x(), y + position.y());
    EXPECT_EQ(wrong, 0);
}

TEST(PictureViewInsideAWindow, FillsItsWholeClientWhereverItSits)
{
    // Inside a frame the view sits below the menu and tool bars; its
    // painting must not be limited by where it sits.
    QImage pattern(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x % 251, y % 241, (x + y) % 256));
    PictureFiles files;
    CxImage picture;
    picture.Load(files.Write("pattern.png", pattern), 0);
    CPictureView view;
    Host host{{400, 360}};
    // Lies inside the 400 x 360 window with room on each side, so a mix-up of window and view
    // coordinates would show as a shift or a cut of 30 columns or 70 rows.
    const QRect place(30, 70, 300, 250);
    host.Show(view, place);
    ASSERT_TRUE(view.SetPicture(&picture));
    const QImage shot = host.Grab();
    const QSize client = view.GetClientSize();
    int wrong = 0;
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x)
            wrong += shot.pixel(place.x() + x, place.y() + y) != pattern.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

TEST_F(PictureView, BackgroundKeepsTheColourOfCreation)
{
    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    view.repaint();
    const QColor seen(host.Grab().pixel(5, 5));
    // Put back before the comparison, since the palette belongs to the whole application and later
    // tests read it.
    QApplication::setPalette(original);
    EXPECT_EQ(seen.name(), background.name());
}

TEST_F(PictureView, SettingAPictureSetsStepsAnchorAndKeepsTheZoom)
{
    // The anchor is the top left until a picture is set, and SetPicture moves it to the centre.
    EXPECT_EQ(view.GetDefaultAnchor(), COXScrollWnd::Anchor::TopLeft);
    EXPECT_TRUE(view.IsCentring());
    view.SetZoom(300);
    CxImage picture;
    EXPECT_TRUE(view.SetPicture(&Load(picture, files.Solid("red.png", {100, 50}, Red))));
    EXPECT_EQ(view.GetDefaultAnchor(), COXScrollWnd::Anchor::Centre);
    EXPECT_EQ(view.GetPageStep(), QSize(100, 100));
    EXPECT_EQ(view.GetLineStep(), QSize(16, 16));
    EXPECT_EQ(view.GetZoom(), 300);
    EXPECT_EQ(view.GetZoomedSize(), QSize(300, 150));

    view.ClearPicture();
    EXPECT_FALSE(view.HasPicture());
    EXPECT_EQ(view.GetContentSize(), QSize(0, 0));
    EXPECT_EQ(view.GetZoom(), 300);

    // Back to 100 first, so that the 300 seen below can only come from the fit: 300 / 100 is 3 and
    // 200 / 50 is 4, and the smaller factor wins.
    view.SetZoom(100);
    view.SetFitToWindowFlag(true);
    EXPECT_TRUE(view.SetPicture(&picture));
    EXPECT_EQ(view.GetZoom(), 300); // 100 x 50 fitted into 300 x 200
}

TEST_F(PictureView, NoPictureOrAnUndecodedOneShowsOnlyTheBackground)
{
    CxImage undecoded;
    undecoded.Load(files.Empty("empty.png"), 0);
    // A null pointer and an image that failed to decode must end alike: SetPicture returns false
    // and the whole window shows the background.
    for (CxImage* image : {static_cast<CxImage*>(nullptr), &undecoded}) {
        EXPECT_FALSE(view.SetPicture(image));
        EXPECT_FALSE(view.HasPicture());
        const QImage shot = host.Grab();
        int other = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                other += QColor(shot.pixel(x, y)) != background;
        EXPECT_EQ(other, 0);
    }
}

// A scrolled strip is all a paint covers: only its pixels are resampled, at
// every zoom, and a whole repaint resamples the whole client once.
TEST_F(PictureView, APaintResamplesOnlyTheRegionItCovers)
{
    CxImage picture;
    view.SetPicture(&Load(picture, files.Solid("red.png", {1000, 1000}, Red)));
    // Even at 33 % the picture is 330 x 330, larger than the 300 x 200 window, so it covers the
    // client fully and each client pixel must come from it.
    for (const int zoom : {33, 100, 300}) {
        view.SetZoom(zoom);
        Flush();
        const QSize client = view.GetClientSize();
        ASSERT_TRUE(view.IsVerticalBarShown()) << zoom;
        const struct {
            QRegion region;
            const char* what;
        } cases[] = {
            {QRect(0, client.height() - 16, client.width(), 16), "the strip a line down uncovers"},
            {QRegion(0, 0, 16, client.height()) + QRegion(0, 0, client.width(), 16), "a corner of two strips"},
            {QRect(QPoint(0, 0), client), "the whole client"},
        };
        for (const auto& c : cases) {
            PixelCountingDevice device(host.window.size());
            // Without the flag that draws children, the scroll bars stay out of the painting and
            // the count.
            view.render(&device, QPoint(), c.region, QWidget::DrawWindowBackground);
            long long area = 0;
            // The rectangles of a QRegion do not overlap, so the 16 x 16 corner shared by the two
            // strips counts once. Equality then catches pixels resampled twice as well as pixels
            // left out.
            for (const QRect& part : c.region)
                area += static_cast<long long>(part.width()) * part.height();
            EXPECT_EQ(device.PicturePixels(), area) << zoom << "%: " << c.what;
        }
    }
}

} // namespace
