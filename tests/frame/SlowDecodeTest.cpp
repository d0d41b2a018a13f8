// Commands given while the shown picture decodes. The window keeps the title
// of before over a blank pane, takes the commands that change the picture
// and runs them in order once the picture is shown, each as it would have run
// after a load that held the window up; closing the window gives the decode
// up.
#include "BrowsingFixture.h"

#include "support/GatedDecoder.h"

#include <vector>

namespace {

// The frame's title with the file name given, alone without one.
QString titleOf(const QString& name)
{
    const QString title = QStringLiteral("Corvane Lumora 2003");
    return name.isEmpty() ? title : title + QStringLiteral(" - [") + name + u']';
}

// What the user does during the decode of b.png and what shows once all of
// it has run.
struct Sequence {
    const char* name;
    const char* start;          // opened first, through the dialog
    std::uint16_t slowCommand;  // Next, Previous, or Open answered with b.png
    std::vector<std::uint16_t> during;
    std::vector<const char*> dialogAnswers;  // for the Opens given during
    const char* shownAfter;     // empty: closed
    int positionAfter;
    bool nextAfter;
    bool previousAfter;
};

void PrintTo(const Sequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

// A frame browsing a.png, b.png, c.png and d.png, whose decodes of b.png
// wait until the test lets them go on.
struct SlowDecode : BrowsingFixture {
    GatedDecoder gate{QStringLiteral("b.png")};

    SlowDecode() { decoder = gate.decoder(); }

    void SetUp() override
    {
        BrowsingFixture::SetUp();
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
            makePicture(QString::fromLatin1(name));
    }

    void give(std::uint16_t id, const char* dialogAnswer = nullptr)
    {
        if (dialogAnswer)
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

struct SlowDecodeSequences : SlowDecode, ::testing::WithParamInterface<Sequence> {};

TEST_P(SlowDecodeSequences, CommandsWaitAndRunInOrderOnceThePictureIsShown)
{
    const Sequence& s = GetParam();
    openThroughDialog(path(QString::fromLatin1(s.start)));
    give(s.slowCommand, s.slowCommand == Open ? "b.png" : nullptr);
    ASSERT_TRUE(gate.waitStarted());
    expectLoadingAfter(QString::fromLatin1(s.start));

    auto answer = s.dialogAnswers.begin();
    for (const std::uint16_t id : s.during)
        give(id, id == Open ? *answer++ : nullptr);
    expectLoadingAfter(QString::fromLatin1(s.start));
    // Every decode of b.png waits at the gate: a decode ahead of it under
    // way is taken over, not repeated.
    EXPECT_EQ(gate.started(), 1);

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsLoading(); }, 20'000));
    EXPECT_EQ(frame->windowTitle(), titleOf(QString::fromLatin1(s.shownAfter)));
    EXPECT_EQ(frame->pane().currentPosition, s.positionAfter);
    const bool open = *s.shownAfter != '\0';
    EXPECT_EQ(view().HasPicture(), open);
    EXPECT_EQ(listedNames(), (open ? QStringList{"a.png", "b.png", "c.png", "d.png"} : QStringList()));
    EXPECT_EQ(enabled(Close), open);
    EXPECT_EQ(enabled(Next), s.nextAfter);
    EXPECT_EQ(enabled(Previous), s.previousAfter);
    EXPECT_EQ(enabled(Zoom100), open);
}

INSTANTIATE_TEST_SUITE_P(
    GivenDuringTheDecode, SlowDecodeSequences,
    ::testing::Values(
        Sequence{"NextSteps", "a.png", Next, {Next}, {}, "c.png", 2, true, true},
        Sequence{"PreviousStepsBack", "a.png", Next, {Previous}, {}, "a.png", 0, true, false},
        Sequence{"StepsRunInTheirOrder", "a.png", Next, {Next, Next, Previous}, {}, "c.png", 2, true, true},
        Sequence{"StepsPastTheFirstDoNothing", "c.png", Previous, {Previous, Previous}, {}, "a.png", 0, true, false},
        Sequence{"CloseCloses", "a.png", Next, {Close}, {}, "", 0, false, false},
        Sequence{"CloseThenOpen", "a.png", Next, {Close, Open}, {"d.png"}, "d.png", 3, false, true},
        Sequence{"OpenDuringAnOpen", "a.png", Open, {Open}, {"d.png"}, "d.png", 3, false, true}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// The window closes at once, clearing the picture and saving its settings,
// and goes away while the decode still runs; the decode ends by itself.
TEST_F(SlowDecode, ClosingTheWindowDuringADecodeGivesItUp)
{
    openThroughDialog(path(QStringLiteral("a.png")));
    give(Next);
    ASSERT_TRUE(gate.waitStarted());
    give(Next);
    ASSERT_TRUE(frame->close());
    EXPECT_FALSE(frame->IsLoading());
    EXPECT_TRUE(frame->pane().currentPath.isEmpty());
    EXPECT_TRUE(frame->pane().folderList.isEmpty());
    EXPECT_TRUE(settings.readBinary(QStringLiteral("Settings"), QStringLiteral("Window Position")));
    frame.reset();
    decoder = nullptr;
    EXPECT_EQ(gate.finished(), 0) << "going away waited for the decode";

    gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate.finished() == 1 && gate.released(); }, 20'000));
}

} // namespace
