// Next and Previous with the neighbours decoded ahead: what is held follows
// the steps, and a file changed after its decode ahead is shown as it is now.
#include "BrowsingFixture.h"

#include "imaging/NeighbourCache.h"

#include <cstdio>
#include <functional>

namespace {

struct SteppingAhead : BrowsingFixture {
    QStringList heldNames() const
    {
        QStringList names;
        for (const QString& held : frame->pane().holder().neighbourCache().heldPaths())
            names << QFileInfo(held).fileName();
        // Sorted so that callers can compare with a plain list, whatever order the cache gives.
        names.sort();
        return names;
    }

    bool becomesHeld(const QStringList& names) const
    {
        // Decoding ahead may go on after run() has returned, so this polls, and gives false if the
        // names do not match within 20 seconds.
        return QTest::qWaitFor([&] { return heldNames() == names; }, 20'000);
    }

    // One pixel is enough, because makePicture fills the whole picture with one colour.
    QRgb shownColour() { return frame->pane().holder().image().pixels().pixel(0, 0); }
};

TEST_F(SteppingAhead, HoldsTheNeighbourInTheDirectionOfTravelAndThePictureJustLeft)
{
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        makePicture(QString::fromLatin1(name));
    openThroughDialog(path(QStringLiteral("a.png")));
    EXPECT_TRUE(becomesHeld({"b.png"}));
    run(Next);
    EXPECT_TRUE(becomesHeld({"a.png", "c.png"}));
    run(Next);
    EXPECT_TRUE(becomesHeld({"b.png", "d.png"}));
    // Going back from c.png to b.png holds the same names as going forward to it, with the parts
    // swapped: c.png is now the picture just left and a.png the one ahead.
    run(Previous);
    EXPECT_TRUE(becomesHeld({"a.png", "c.png"}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvane Lumora 2003 - [b.png]"));

    run(Close);
    EXPECT_TRUE(heldNames().isEmpty());
}

TEST_F(SteppingAhead, AFileChangedAfterItsDecodeAheadIsShownAsItIsNow)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        bool shown;
    };
    const Case cases[] = {
        {"replaced",
         [&] {
             // Same dimensions and format as the old b.bmp, so the length of the file does not
             // give the change away.
             makePicture(QStringLiteral("new.bmp"), {40, 30}, Qt::blue);
             std::rename(QFile::encodeName(path(QStringLiteral("new.bmp"))).constData(),
                         QFile::encodeName(path(QStringLiteral("b.bmp"))).constData());
         },
         true},
        {"deleted", [&] { QFile::remove(path(QStringLiteral("b.bmp"))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each round, as the change of the round before replaced b.bmp.
        makePicture(QStringLiteral("a.bmp"));
        makePicture(QStringLiteral("b.bmp"));
        openThroughDialog(path(QStringLiteral("a.bmp")));
        // Without this wait the change could come before the decode ahead, and no outdated picture
        // would be held.
        ASSERT_TRUE(becomesHeld({"b.bmp"}));
        c.change();

        run(Next);
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvane Lumora 2003 - [b.bmp]"));
        EXPECT_EQ(view().HasPicture(), c.shown);
        if (c.shown)
            EXPECT_EQ(shownColour(), QColor(Qt::blue).rgb());
    }
}

} // namespace
