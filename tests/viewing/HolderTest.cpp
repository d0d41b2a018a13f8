#include "viewing/CPictureHolder.h"
#include "viewing/PictureFiles.h"
#include "viewing/ViewHarness.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_TRUE(holder.LoadPictureFile(files.Solid("a.png", {640, 480}, Qt::red)));
    EXPECT_TRUE(holder.view().HasPicture());
    EXPECT_EQ(holder.view().GetContentSize(), QSize(640, 480));

    holder.UnloadPicture();
    EXPECT_FALSE(holder.view().HasPicture());
    EXPECT_FALSE(holder.image().IsValid());
    EXPECT_EQ(holder.view().GetContentSize(), QSize(0, 0));

    for (const QString& path : {files.Empty("zero.png"), files.Solid("b.png", {1, 1}, Qt::red) + ".missing"}) {
        EXPECT_TRUE(holder.LoadPictureFile(path));
        EXPECT_FALSE(holder.view().HasPicture());
        holder.UnloadPicture();
    }
}

TEST_F(Holder, ZoomAndFitModeSurviveAnUnload)
{
    CPictureView& view = holder.view();
    holder.LoadPictureFile(files.Solid("a.png", {200, 100}, Qt::red));
    view.OnZoomCommand(1110); // "300%"
    holder.UnloadPicture();
    EXPECT_EQ(view.GetZoom(), 300);
    holder.LoadPictureFile(files.Solid("b.png", {50, 50}, Qt::blue));
    EXPECT_EQ(view.GetZoom(), 300);

    view.OnZoomCommand(1117); // "Fit to window": 318 x 238 over 50 x 50
    holder.UnloadPicture();
    EXPECT_TRUE(view.IsFitToWindow());
    holder.LoadPictureFile(files.Solid("c.png", {636, 476}, Qt::blue));
    EXPECT_EQ(view.GetZoom(), 50);
}

} // namespace
