// Commands given while the shown picture decodes. The window keeps the title
// of before over a blank pane. Next, Previous, Close and an Open answered
// with a file give the decode up at once, stopping it, and act as they would
// had the picture been shown; an Open cancelled lets it go on; closing the
// window stops it and does not wait for it.
#include "BrowsingFixture.h"

#include "support/GatedDecoder.h"

namespace {

// The frame's title with the file name given, alone without one.
QString titleOf(const QString& name)
{
    const QString title = QStringLiteral("Corvane Lumora 2003");
    return name.isEmpty() ? title : title + QStringLiteral(" - [") + name + u']';
}

// One command given while the slow file decodes, and what shows after it.
struct Sequence {
    const char* name;
    const char* start;          // opened first through the dialog; empty: none
    std::uint16_t slowCommand;  // Next, Previous, or Open answered with the slow file
    const char* slow;           // the file whose decode waits
    std::uint16_t during;
    const char* dialogAnswer;   // for an Open given during; empty: cancelled
    bool stops;                 // whether the slow decode is stopped
    const char* shownAfter;     // empty: closed
    int positionAfter;
};

void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// A frame browsing a.png, b.png, c.png and d.png, whose decodes of the slow
// file wait until the test lets them go on or they are asked to stop.
struct SlowDecode : BrowsingFixture {
    GatedDecoder gate;

    explicit SlowDecode(const char* slow = "b.png") : gate(QString::fromLatin1(slow)) { decoder = gate.decoder(); }

    void SetUp() override
    {
        BrowsingFixture::SetUp();
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
            makePicture(QString::fromLatin1(name));
    }

    void give(std::uint16_t id, const char* dialogAnswer = nullptr)
    {
        if (dialogAnswer && *dialogAnswer)
            answers.push_back(path(QString::fromLatin1(dialogAnswer)));
        frame->SendCommand(id);
    }

    // The state shown while a picture loads, after the one named before.
    void expectLoadingAfter(const QString& before)
    {
        EXPECT_TRUE(frame->IsLoading());
        EXPECT_EQ(frame->windowTitle(), titleOf(before));
        EXPECT_FALSE(view().HasPicture());
        for (const std::uint16_t id : {Open, Close, Next, Previous})
            EXPECT_TRUE(enabled(id)) << "taken while loading: " << id;
        EXPECT_FALSE(enabled(Zoom100));
    }
};

struct SlowDecodeSequences : SlowDecode, ::testing::WithParamInterface<Sequence> {
    SlowDecodeSequences() : SlowDecode(GetParam().slow) {}
};

TEST_P(SlowDecodeSequences, ACommandGivenDuringTheDecodeActsAtOnce)
{
    const Sequence& s = GetParam();
    if (*s.start)
        openThroughDialog(path(QString::fromLatin1(s.start)));
    give(s.slowCommand, s.slowCommand == Open ? s.slow : nullptr);
    ASSERT_TRUE(gate.waitStarted());
    expectLoadingAfter(QString::fromLatin1(s.start));

    give(s.during, s.during == Open ? s.dialogAnswer : nullptr);
    if (s.stops) {
        // Not once let go on: the decode gave up because it was asked to.
        ASSERT_TRUE(gate.waitStopped());
    } else {
        expectLoadingAfter(QString::fromLatin1(s.start));
        gate.open();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsLoading(); }, 20'000));
    EXPECT_EQ(gate.stopped(), s.stops ? 1 : 0);
    EXPECT_EQ(gate.finished(), s.stops ? 0 : 1);
    EXPECT_EQ(frame->windowTitle(), titleOf(QString::fromLatin1(s.shownAfter)));
    EXPECT_EQ(frame->pane().currentPosition, s.positionAfter);
    const bool open = *s.shownAfter != '\0';
    EXPECT_EQ(view().HasPicture(), open);
    EXPECT_EQ(listedNames(), (open ? QStringList{"a.png", "b.png", "c.png", "d.png"} : QStringList()));
    EXPECT_EQ(enabled(Close), open);
    EXPECT_EQ(enabled(Next), open && s.positionAfter < 3);
    EXPECT_EQ(enabled(Previous), open && s.positionAfter > 0);
}

INSTANTIATE_TEST_SUITE_P(
    GivenDuringTheDecode, SlowDecodeSequences,
    ::testing::Values(
        Sequence{"NextGoesOnFromTheStoppedPicture", "a.png", Next, "b.png", Next, "", true, "c.png", 2},
        Sequence{"PreviousGoesBackFromIt", "a.png", Next, "b.png", Previous, "", true, "a.png", 0},
        Sequence{"NextDuringTheFirstOpenListsItsFolder", "", Open, "b.png", Next, "", true, "c.png", 2},
        Sequence{"PreviousDuringAStepBack", "d.png", Previous, "c.png", Previous, "", true, "b.png", 1},
        Sequence{"NextAtTheLastEntryLetsItLoad", "c.png", Next, "d.png", Next, "", false, "d.png", 3},
        Sequence{"PreviousAtTheFirstEntryLetsItLoad", "b.png", Previous, "a.png", Previous, "", false, "a.png", 0},
        Sequence{"CloseCloses", "a.png", Next, "b.png", Close, "", true, "", 0},
        Sequence{"OpenAnsweredOpensThatFile", "a.png", Next, "b.png", Open, "d.png", true, "d.png", 3},
        Sequence{"OpenDuringAnOpen", "a.png", Open, "b.png", Open, "c.png", true, "c.png", 2},
        Sequence{"OpenCancelledLetsItLoad", "a.png", Next, "b.png", Open, "", false, "b.png", 1}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// The window closes at once, clearing the picture and saving its settings,
// and goes away without waiting for the decode, which it has asked to stop.
TEST_F(SlowDecode, ClosingTheWindowDuringADecodeStopsIt)
{
    openThroughDialog(path(QStringLiteral("a.png")));
    give(Next);
    ASSERT_TRUE(gate.waitStarted());
    ASSERT_TRUE(frame->close());
    EXPECT_FALSE(frame->IsLoading());
    EXPECT_TRUE(frame->pane().currentPath.isEmpty());
    EXPECT_TRUE(frame->pane().folderList.isEmpty());
    EXPECT_TRUE(settings.readBinary(QStringLiteral("Settings"), QStringLiteral("Window Position")));
    frame.reset();
    decoder = nullptr;
    EXPECT_TRUE(gate.waitStopped());
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate.released(); }, 20'000));
    EXPECT_EQ(gate.finished(), 0);
}

} // namespace
