// CxImage::Draw: nearest-pixel stretching, clipping, and opaque versus
// blended pixels, on a real raster target.
#include "TestPictures.h"

#include "imaging/CxImage.h"

#include <QPaintEngine>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Fully opaque, so the premultiplied canvas stores it unchanged and pixel() returns exactly this
// value for an untouched pixel.
constexpr QRgb kBackground = 0xFF203040;

QImage target(int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    return image;
}

// A 4 x 3 opaque picture whose every pixel is distinct.
CxImage loaded(const char* fixture)
{
    CxImage image;
    image.Load(testpictures::dataPath(QString::fromLatin1(fixture)));
    return image;
}

// Returns what CxImage::Draw returns, which the tests expect to be nonzero when something was
// drawn and 0 when not. The painter lives only for this call, so it has ended by the time the
// caller reads the canvas.
long draw(const CxImage& image, QImage& canvas, QRect place, QRect clip)
{
    QPainter painter(&canvas);
    return image.Draw(painter, place.x(), place.y(), place.width(), place.height(), clip);
}

QRgb opaquePixel(const CxImage& image, int x, int y)
{
    // Alpha is forced to 255 because the canvas starts out opaque and an opaque picture must leave
    // it so.
    return image.pixels().pixel(x, y) | 0xFF000000u;
}

TEST(Draw, OneToOneCopiesThePictureAndNothingElse)
{
    const CxImage image = loaded("library/png_rgb8.png");
    ASSERT_TRUE(image.IsValid());
    QImage canvas = target();
    EXPECT_NE(draw(image, canvas, {5, 7, 37, 23}, canvas.rect()), 0);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The far edges are exclusive: 5 + 37 = 42 and 7 + 23 = 30.
            const bool inside = x >= 5 && x < 42 && y >= 7 && y < 30;
            ASSERT_EQ(canvas.pixel(x, y), inside ? opaquePixel(image, x - 5, y - 7) : kBackground) << x << "," << y;
        }
    }
}

// Each target pixel shows the picture pixel at floor(offset * source / size).
TEST(Draw, StretchesByNearestPixel)
{
    const CxImage image = loaded("library/png_rgb8.png");
    struct Case {
        int width, height;
    };
    // The picture is 37 x 23. The sizes cover exact doubling, tripling in one direction only,
    // shrinking by uneven ratios, and widening to 112 while the height shrinks to 5.
    for (const Case c : {Case{74, 46}, Case{111, 23}, Case{12, 7}, Case{15, 6}, Case{37 * 3 + 1, 5}}) {
        // The canvas is exactly as large as the destination, so no background may remain and every
        // pixel can be checked.
        QImage canvas = target(c.width, c.height);
        draw(image, canvas, {0, 0, c.width, c.height}, canvas.rect());
        for (int y = 0; y < c.height; ++y) {
            // Integer division gives the floor. At width 12, column 11 shows picture column 11 *
            // 37 / 12 = 33, not the last column, 36.
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(canvas.pixel(x, y), opaquePixel(image, x * 37 / c.width, y * 23 / c.height))
                    << c.width << "x" << c.height << " at " << x << "," << y;
        }
    }
}

TEST(Draw, ClipRectangleAndPainterClippingBothLimitTheDrawing)
{
    const CxImage image = loaded("library/png_rgb8.png");
    QImage canvas = target();
    {
        QPainter painter(&canvas);
        // Together with the rectangle passed to Draw, columns 10 to 49, this leaves columns 10 to
        // 29; the rows, 5 to 24, come from Draw's rectangle alone.
        painter.setClipRect(QRect(0, 0, 30, 48));
        image.Draw(painter, 0, 0, 64, 48, QRect(10, 5, 40, 20));
    }
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool visible = x >= 10 && x < 30 && y >= 5 && y < 25;
            // Clipping must not shift or rescale the picture: the mapping still counts from the
            // unclipped 64 x 48 destination, so canvas column 10 shows picture column 10 * 37 / 64
            // = 5, not 0.
            ASSERT_EQ(canvas.pixel(x, y), visible ? opaquePixel(image, x * 37 / 64, y * 23 / 48) : kBackground)
                << x << "," << y;
        }
    }
}

// An opaque picture may be written straight into the target's pixels; the
// painter's every limit still holds: a clip of several parts, the engine's
// system clip (a widget's paint must not touch its neighbours), a scaling
// transform and partial opacity.
TEST(Draw, EveryLimitOfThePainterHoldsForOpaquePictures)
{
    const CxImage image = loaded("library/png_rgb8.png");
    // The cases below are about opaque pictures; one with an alpha channel would test blending
    // instead.
    ASSERT_EQ(image.pixels().format(), QImage::Format_RGB32);
    const auto stretched = [&image](int x, int y) { return opaquePixel(image, x * 37 / 64, y * 23 / 48); };
    // The mean of each channel, rounded down. The painter may round differently, which is one
    // reason the comparison below allows a difference of 1.
    const auto halfway = [](QRgb over, QRgb under) {
        return qRgb((qRed(over) + qRed(under)) / 2, (qGreen(over) + qGreen(under)) / 2, (qBlue(over) + qBlue(under)) / 2);
    };
    // beforePainting acts on the canvas before a painter exists, limit on the active painter;
    // either may be empty. expected gives the colour for a canvas position, in device pixels.
    struct Case {
        const char* what;
        std::function<void(QImage&)> beforePainting;
        std::function<void(QPainter&)> limit;
        std::function<QRgb(int, int)> expected;
    };
    // Columns 20 to 39 lie between the parts and must keep the background, which a clip reduced to
    // its bounding rectangle would paint over.
    const QRegion twoParts = QRegion(0, 0, 20, 48) + QRegion(40, 0, 24, 48);
    const QRect systemClip(8, 8, 30, 20);
    // Under scale(2, 1) canvas column x shows logical column x / 2: column 63 shows logical column
    // 31 and so picture column 31 * 37 / 64 = 17. The right half of the destination falls outside
    // the canvas.
    const Case cases[] = {
        {"a clip of two parts", nullptr, [&](QPainter& p) { p.setClipRegion(twoParts); },
         [&](int x, int y) { return twoParts.contains(QPoint(x, y)) ? stretched(x, y) : kBackground; }},
        {"the system clip", [&](QImage& canvas) { canvas.paintEngine()->setSystemClip(systemClip); }, nullptr,
         [&](int x, int y) { return systemClip.contains(x, y) ? stretched(x, y) : kBackground; }},
        {"a scaled painter", nullptr, [](QPainter& p) { p.scale(2, 1); }, [&](int x, int y) { return stretched(x / 2, y); }},
        {"half opacity", nullptr, [](QPainter& p) { p.setOpacity(0.5); },
         [&](int x, int y) { return halfway(stretched(x, y), kBackground); }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh canvas, since a system clip stays with the canvas's paint engine
        // and would carry over into the next case.
        QImage canvas = target();
        if (c.beforePainting)
            c.beforePainting(canvas);
        QPainter painter(&canvas);
        if (c.limit)
            c.limit(painter);
        image.Draw(painter, 0, 0, 64, 48, QRect(0, 0, 64, 48));
        painter.end();
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb got = canvas.pixel(x, y);
                const QRgb expected = c.expected(x, y);
                ASSERT_NEAR(qRed(got), qRed(expected), 1) << c.what << " at " << x << "," << y;
                ASSERT_NEAR(qGreen(got), qGreen(expected), 1) << c.what << " at " << x << "," << y;
                ASSERT_NEAR(qBlue(got), qBlue(expected), 1) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(Draw, PositionsAreThePaintersLogicalCoordinates)
{
    const CxImage image = loaded("library/png_rgb8.png");
    QImage canvas = target();
    {
        QPainter painter(&canvas);
        painter.translate(10, 4);
        // Logical (-2, -1) moved by (10, 4) is canvas pixel (8, 3), and the last pixel lands on (8
        // + 36, 3 + 22) = (44, 25). The clip rectangle is far larger than the canvas, so it cuts
        // nothing off.
        image.Draw(painter, -2, -1, 37, 23, QRect(-100, -100, 1000, 1000));
    }
    EXPECT_EQ(canvas.pixel(8, 3), opaquePixel(image, 0, 0));
    EXPECT_EQ(canvas.pixel(44, 25), opaquePixel(image, 36, 22));
    EXPECT_EQ(canvas.pixel(7, 3), kBackground);
    EXPECT_EQ(canvas.pixel(45, 25), kBackground);
}

// A picture zoomed far beyond any window costs only the window: a resampled
// copy of the whole destination could not even be allocated.
TEST(Draw, HugeZoomResamplesOnlyTheVisiblePart)
{
    const CxImage image = loaded("library/png_rgb8.png");
    QImage canvas = target();
    // Still fits a 32-bit int, but an offset multiplied by the picture's width does not:
    // 1,000,000,000 * 37 needs 64 bits.
    const long size = 2'000'000'000L;
    QPainter painter(&canvas);
    EXPECT_NE(image.Draw(painter, -size / 2, -size / 2, size, size, canvas.rect()), 0);
    painter.end();
    // The canvas origin lies 1,000,000,000 into the destination, at picture position 18.5, 11.5,
    // which floors to 18, 11. One picture pixel is some 54 million canvas pixels wide, so the
    // opposite corner shows the same one.
    EXPECT_EQ(canvas.pixel(0, 0), opaquePixel(image, 18, 11));
    EXPECT_EQ(canvas.pixel(63, 47), opaquePixel(image, 18, 11));
}

// 333 pixels at 33 % are 109 wide, truncated, as the view passes them.
TEST(Draw, DrawnWidthIsExactlyTheWidthPassed)
{
    const CxImage image = loaded("library/png_rgb8.png");
    QImage canvas = target(120, 10);
    draw(image, canvas, {0, 0, 109, 10}, canvas.rect());
    // Column 108 is the last of the 109 and shows picture column 108 * 37 / 109 = 36, the
    // picture's last.
    EXPECT_NE(canvas.pixel(108, 5), kBackground);
    EXPECT_EQ(canvas.pixel(109, 5), kBackground);
}

TEST(Draw, AlphaAndTransparentColourBlendOverTheTarget)
{
    for (const char* fixture : {"library/png_rgba8.png", "library/gif_transparent.gif", "library/tiff_rgba.tif"}) {
        const CxImage image = loaded(fixture);
        ASSERT_TRUE(image.IsValid()) << fixture;
        QImage canvas = target();
        draw(image, canvas, {0, 0, 37, 23}, canvas.rect());
        // The blend formula below needs colours not yet multiplied by their alpha, whatever format
        // the picture is held in.
        const QImage straight = image.pixels().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 23; ++y) {
            for (int x = 0; x < 37; ++x) {
                const QRgb p = straight.pixel(x, y);
                const int a = qAlpha(p);
                // With alpha 128, 200 over 32 gives (200 * 128 + 32 * 127) / 255, about 116.3;
                // alpha 0 leaves the background. The tolerance of 2 absorbs the rounding of
                // premultiplied storage.
                const auto blend = [a](int over, int under) { return (over * a + under * (255 - a)) / 255.0; };
                const QRgb got = canvas.pixel(x, y);
                ASSERT_NEAR(qRed(got), blend(qRed(p), qRed(kBackground)), 2.0) << fixture << " " << x << "," << y;
                ASSERT_NEAR(qGreen(got), blend(qGreen(p), qGreen(kBackground)), 2.0) << fixture;
                ASSERT_NEAR(qBlue(got), blend(qBlue(p), qBlue(kBackground)), 2.0) << fixture;
            }
        }
    }
}

TEST(Draw, OpaquePicturesReplaceEvenUnderAnotherCompositionMode)
{
    const CxImage image = loaded("library/jpeg_444.jpg");
    QImage canvas = target();
    QPainter painter(&canvas);
    // Plus would add the picture to the background, so any channel not already saturated would
    // come out brighter than the picture's own.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    image.Draw(painter, 0, 0, 37, 23, canvas.rect());
    // Draw must leave the caller's mode as it found it. This is asked before end(), while the
    // painter still has a state to report.
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Plus);
    painter.end();
    EXPECT_EQ(canvas.pixel(3, 3), opaquePixel(image, 3, 3));
}

TEST(Draw, NothingIsDrawnWithoutPixelsOrWithAnEmptySize)
{
    const CxImage empty;
    const CxImage image = loaded("library/png_rgb8.png");
    struct Case {
        const CxImage* image;
        QRect place;
    };
    // In turn: a picture never loaded, zero width, zero height and a negative width, which must
    // not be taken as a request to mirror.
    for (const Case c : {Case{&empty, {0, 0, 37, 23}}, Case{&image, {0, 0, 0, 23}}, Case{&image, {0, 0, 37, 0}},
                         Case{&image, {0, 0, -37, 23}}}) {
        QImage canvas = target();
        QPainter painter(&canvas);
        EXPECT_EQ(c.image->Draw(painter, c.place.x(), c.place.y(), c.place.width(), c.place.height(), canvas.rect()), 0);
        painter.end();
        // Compares the whole canvas with a fresh one, so a single stray pixel fails the test.
        EXPECT_EQ(canvas, target());
    }
}

} // namespace
