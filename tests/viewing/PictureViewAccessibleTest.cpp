/*
 * Checks the words a screen reader gets for the picture view. The table test feeds hand-made
 * states straight to the functions that build the name and description. The fixture instead asks
 * Qt's accessibility interface of a live view, while a holder loads, zooms and unloads real files.
 * Loads finish off the interface thread, so a test waits with settle() before it reads the final
 * words, and holds the decoder back to read the words in between.
 */
#include "support/GatedDecoder.h"
#include "viewing/CPictureHolder.h"
#include "viewing/PictureFiles.h"
#include "viewing/PictureViewAccessible.h"
#include "viewing/ViewHarness.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using State = ShownPicture::State;

TEST(SpokenPicture, NamesTheFileItsSizeAndZoomOrWhatHappened)
{
    // The description is the folder alone, and is empty when no path is known; a shown picture
    // without a path is called just "Picture". The size stays empty in the states that have no
    // decoded picture.
    const struct {
        ShownPicture shown;
        const char* name;
        const char* description;
    } cases[] = {
        {{State::None, {}, {}, 100}, "No picture open", ""},
        {{State::Loading, "/pics/alpha.png", {}, 100}, "Opening alpha.png", "/pics"},
        {{State::Shown, "/pics/alpha.png", {640, 480}, 100}, "alpha.png, 640 \u00D7 480 pixels, 100 %", "/pics"},
        {{State::Shown, "/pics/b c.tif", {1, 65535}, 33}, "b c.tif, 1 \u00D7 65535 pixels, 33 %", "/pics"},
        {{State::Shown, {}, {2, 3}, 1000}, "Picture, 2 \u00D7 3 pixels, 1000 %", ""},
        {{State::Undecodable, "/pics/notes.jpg", {}, 100}, "notes.jpg, could not be read as a picture", "/pics"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpokenName(c.shown), QString::fromUtf8(c.name));
        EXPECT_EQ(SpokenDescription(c.shown), QString::fromUtf8(c.description)) << c.name;
    }
}

// The view as a screen reader finds it: a graphic whose name says what it
// shows at every moment. (The events that announce each change reach only
// a live accessibility bridge; the end-to-end check listens to them.)
class SpokenView : public ::testing::Test {
protected:
    void SetUp() override { host.Show(holder); }

    QString spoken(QAccessible::Text text = QAccessible::Name)
    {
        return QAccessible::queryAccessibleInterface(&holder.view())->text(text);
    }
    bool settle() { return QTest::qWaitFor([&] { return !holder.IsLoading(); }, 20'000); }

    PictureFiles files;
    // Holds back slow.png alone, so other files decode without open() being called. It is declared
    // before the holder because the holder's initializer takes its decoder.
    GatedDecoder gate{QStringLiteral("slow.png")};
    CPictureHolder holder{gate.decoder()};
    Host host{{320, 240}};
};

TEST_F(SpokenView, IsAGraphicNamedAfterThePictureThroughOpenZoomAndClose)
{
    ASSERT_NE(QAccessible::queryAccessibleInterface(&holder.view()), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&holder.view())->role(), QAccessible::Graphic);
    EXPECT_EQ(spoken(), "No picture open");

    const QString path = files.Solid("alpha.png", {640, 480}, Qt::red);
    holder.LoadPictureFile(path);
    ASSERT_TRUE(settle());
    EXPECT_EQ(spoken(), "alpha.png, 640 \u00D7 480 pixels, 100 %");
    EXPECT_EQ(spoken(QAccessible::Description), QFileInfo(path).absolutePath());

    holder.view().OnZoomCommand(1110); // "300%"
    // Read without waiting: a zoom command changes the name at once.
    EXPECT_EQ(spoken(), "alpha.png, 640 \u00D7 480 pixels, 300 %");

    holder.UnloadPicture();
    EXPECT_EQ(spoken(), "No picture open");
    EXPECT_EQ(spoken(QAccessible::Description), QString());
}

TEST_F(SpokenView, NamesTheFileWhileItLoadsAndSaysWhenItDidNotDecode)
{
    holder.LoadPictureFile(files.Solid("slow.png", {64, 48}, Qt::red));
    // Once the decode has started and is held, the loading name can be read without a race.
    ASSERT_TRUE(gate.waitStarted());
    EXPECT_EQ(spoken(), "Opening slow.png");
    gate.open();
    ASSERT_TRUE(settle());
    EXPECT_EQ(spoken(), "slow.png, 64 \u00D7 48 pixels, 100 %");

    holder.UnloadPicture();
    // A file of zero bytes still ends its load, so settle() returns, and the name tells of the
    // failure while the view holds no picture.
    holder.LoadPictureFile(files.Empty("zero.png"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(spoken(), "zero.png, could not be read as a picture");
    EXPECT_FALSE(holder.view().HasPicture());
}

} // namespace
