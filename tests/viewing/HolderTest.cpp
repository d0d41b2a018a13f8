#include "support/GatedDecoder.h"
#include "viewing/CPictureHolder.h"
#include "viewing/PictureFiles.h"
#include "viewing/ViewHarness.h"

#include <gtest/gtest.h>

namespace {

// Loads path and waits until its picture is shown: it decodes off the
// interface thread.
bool loadAndWait(CPictureHolder& holder, const QString& path)
{
    EXPECT_TRUE(holder.LoadPictureFile(path));
    return QTest::qWaitFor([&] { return !holder.IsLoading(); }, 20'000);
}

class Holder : public ::testing::Test {
protected:
    void SetUp() override { host.Show(holder); }

    PictureFiles files;
    CPictureHolder holder;
    Host host{{320, 240}};
};

TEST_F(Holder, BuildsTheWindowTreeWithItsIdsAndEdge)
{
    EXPECT_EQ(holder.objectName(), "100");
    EXPECT_EQ(holder.view().parentWidget(), &holder);
    EXPECT_EQ(holder.view().objectName(), "100");
    EXPECT_STREQ(holder.view().metaObject()->className(), "COXScrollWnd");
    EXPECT_EQ(holder.frameShape(), QFrame::Panel);
    EXPECT_EQ(holder.frameShadow(), QFrame::Sunken);
    EXPECT_EQ(holder.lineWidth(), 1);
    EXPECT_EQ(holder.view().geometry(), QRect(1, 1, 318, 238));
    EXPECT_TRUE(holder.view().isVisible());

    host.Resize(holder, {500, 400});
    EXPECT_EQ(holder.view().geometry(), QRect(1, 1, 498, 398));
}

TEST_F(Holder, LoadsAndUnloadsAndReportsSuccessAlways)
{
    ASSERT_TRUE(loadAndWait(holder, files.Solid("a.png", {640, 480}, Qt::red)));
    EXPECT_TRUE(holder.view().HasPicture());
    EXPECT_EQ(holder.view().GetContentSize(), QSize(640, 480));

    holder.UnloadPicture();
    EXPECT_FALSE(holder.view().HasPicture());
    EXPECT_FALSE(holder.image().IsValid());
    EXPECT_EQ(holder.view().GetContentSize(), QSize(0, 0));

    for (const QString& path : {files.Empty("zero.png"), files.Solid("b.png", {1, 1}, Qt::red) + ".missing"}) {
        ASSERT_TRUE(loadAndWait(holder, path));
        EXPECT_FALSE(holder.view().HasPicture());
        holder.UnloadPicture();
    }
}

TEST_F(Holder, ZoomAndFitModeSurviveAnUnload)
{
    CPictureView& view = holder.view();
    ASSERT_TRUE(loadAndWait(holder, files.Solid("a.png", {200, 100}, Qt::red)));
    view.OnZoomCommand(1110); // "300%"
    holder.UnloadPicture();
    EXPECT_EQ(view.GetZoom(), 300);
    ASSERT_TRUE(loadAndWait(holder, files.Solid("b.png", {50, 50}, Qt::blue)));
    EXPECT_EQ(view.GetZoom(), 300);

    view.OnZoomCommand(1117); // "Fit to window": 318 x 238 over 50 x 50
    holder.UnloadPicture();
    EXPECT_TRUE(view.IsFitToWindow());
    ASSERT_TRUE(loadAndWait(holder, files.Solid("c.png", {636, 476}, Qt::blue)));
    EXPECT_EQ(view.GetZoom(), 50);
}

// A holder whose decodes wait until the test lets them go on.
class SlowHolder : public ::testing::Test {
protected:
    void SetUp() override { host.Show(holder); }

    bool busyCursorShown() const { return holder.view().cursor().shape() == Qt::BusyCursor; }

    PictureFiles files;
    GatedDecoder gate;
    CPictureHolder holder{gate.decoder()};
    Host host{{320, 240}};
    int loadedCalls = 0;
};

// While the picture decodes the view shows no picture and goes on painting;
// a busy cursor comes after a moment and goes with the load.
TEST_F(SlowHolder, TheViewPaintsBlankWhileThePictureDecodesUnderABusyCursor)
{
    holder.LoadPictureFile(files.Solid("a.png", {64, 48}, Qt::red), [&] { ++loadedCalls; });
    ASSERT_TRUE(gate.waitStarted());
    EXPECT_TRUE(holder.IsLoading());
    EXPECT_FALSE(busyCursorShown()) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return busyCursorShown(); }, 5'000));

    const QImage shot = holder.view().grab().toImage();
    EXPECT_FALSE(holder.view().HasPicture());
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(loadedCalls, 0);

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !holder.IsLoading(); }, 20'000));
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_TRUE(holder.view().HasPicture());
    EXPECT_EQ(holder.view().GetContentSize(), QSize(64, 48));
    EXPECT_FALSE(busyCursorShown());
}

// An unload during the decode gives the load up: its picture never shows,
// even once decoded, and the next load is the one shown.
TEST_F(SlowHolder, AnUnloadDuringTheDecodeGivesTheLoadUp)
{
    holder.LoadPictureFile(files.Solid("a.png", {64, 48}, Qt::red), [&] { ++loadedCalls; });
    ASSERT_TRUE(gate.waitStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return busyCursorShown(); }, 5'000));
    holder.UnloadPicture();
    EXPECT_FALSE(holder.IsLoading());
    EXPECT_FALSE(busyCursorShown());

    // Its decode is stopped, never let go on.
    ASSERT_TRUE(gate.waitStopped());
    gate.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.finished(), 0);
    EXPECT_EQ(loadedCalls, 0);
    EXPECT_FALSE(holder.view().HasPicture());

    // Deliveries come in order: one of the load given up would come first.
    ASSERT_TRUE(loadAndWait(holder, files.Solid("b.png", {30, 20}, Qt::blue)));
    EXPECT_EQ(holder.view().GetContentSize(), QSize(30, 20));
    EXPECT_EQ(loadedCalls, 0);
}

// A picture delivered for a load given up, still on its way when the next
// load begins, is not taken for the next one's.
TEST(HolderDelivery, ADeliveryBelongsToItsOwnLoadOnly)
{
    PictureFiles files;
    GatedDecoder gate(QStringLiteral("a.png"), GatedDecoder::Hold::AfterDecoding);
    CPictureHolder holder{gate.decoder()};
    Host host{{320, 240}};
    host.Show(holder);
    int loadedA = 0;
    int loadedB = 0;
    holder.LoadPictureFile(files.Solid("a.png", {64, 48}, Qt::red), [&] { ++loadedA; });
    ASSERT_TRUE(gate.waitStarted());
    gate.open();
    ASSERT_TRUE(gate.waitFinished());
    // No events are handled meanwhile: the delivery of a.png waits in the
    // queue as the next load begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.UnloadPicture();
    holder.LoadPictureFile(files.Solid("b.png", {30, 20}, Qt::blue), [&] { ++loadedB; });

    ASSERT_TRUE(QTest::qWaitFor([&] { return !holder.IsLoading(); }, 20'000));
    EXPECT_EQ(holder.view().GetContentSize(), QSize(30, 20));
    EXPECT_EQ(holder.image().pixels().pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(loadedA, 0);
    EXPECT_EQ(loadedB, 1);
}

// A load shorter than the busy cursor's delay leaves no busy cursor behind.
TEST_F(Holder, NoBusyCursorStaysAfterALoadShorterThanItsDelay)
{
    ASSERT_TRUE(loadAndWait(holder, files.Solid("a.png", {64, 48}, Qt::red)));
    QTest::qWait(CPictureHolder::BusyCursorDelayMs * 2);
    EXPECT_NE(holder.cursor().shape(), Qt::BusyCursor);
    EXPECT_NE(holder.view().cursor().shape(), Qt::BusyCursor);
}

} // namespace
