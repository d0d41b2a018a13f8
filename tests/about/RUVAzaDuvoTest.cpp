/*
 * Checks the display, folder, service pack and memory answers of RUVAzaDuvo against the fakes from
 * FakePlatform.h. Each test builds its own Machine, fills the fake displays or system, and then
 * asks through questions, which reads from those same objects. The display tests cover ties,
 * sorting, repeats, the reading limit and an empty list, while the memory test changes the fake
 * between two questions to show that nothing is cached.
 */
#include "about/RUVAzaDuvo.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

namespace {

using Entry = RUVAzaDuvo::ModeEntry;

// The fakes are declared before questions, which refers to them, so they are built first and
// destroyed last.
struct Machine {
    FixedSystem system;
    FixedDisplays displays;
    RUVAzaDuvo questions{system, displays};
};

TEST(RUVAzaDuvoTest, SingleModeIsBothCurrentAndGreatest)
{
    Machine machine;
    machine.displays.current = FixedDisplays::make(1280, 1024, 24);
    machine.displays.modes = {FixedDisplays::make(1280, 1024, 24)};
    std::uint32_t width = 0, height = 0, maxWidth = 0, maxHeight = 0, bits = 0, maxBits = 0;
    std::uint64_t colours = 0, maxColours = 0;
    ASSERT_TRUE(machine.questions.GetCurrentResolution(width, height));
    ASSERT_TRUE(machine.questions.GetGreatestResolution(maxWidth, maxHeight));
    ASSERT_TRUE(machine.questions.GetCurrentDepth(bits, colours));
    ASSERT_TRUE(machine.questions.GetGreatestDepth(maxBits, maxColours));
    EXPECT_EQ(width, 1280u);
    EXPECT_EQ(height, 1024u);
    EXPECT_EQ(maxWidth, 1280u);
    EXPECT_EQ(maxHeight, 1024u);
    EXPECT_EQ(bits, 24u);
    EXPECT_EQ(maxBits, 24u);
    // Two to the power of the depth: 1 << 24.
    EXPECT_EQ(colours, 16'777'216u);
    EXPECT_EQ(maxColours, 16'777'216u);
}

TEST(RUVAzaDuvoTest, EqualAreasGoToTheNarrowerMode)
{
    Machine machine;
    // 1600 x 900 and 1440 x 1000 cover the same area; listed wider first.
    machine.displays.modes = {FixedDisplays::make(1600, 900, 32), FixedDisplays::make(1440, 1000, 16),
                              FixedDisplays::make(1024, 768, 32)};
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(machine.questions.GetGreatestResolution(width, height));
    // Both areas are 1'440'000 pixels. The narrower mode is second in the list, so neither taking
    // the first match nor taking the wider mode would pass.
    EXPECT_EQ(width, 1440u);
    EXPECT_EQ(height, 1000u);
}

TEST(RUVAzaDuvoTest, ModeListIsSortedAndDropsRepeats)
{
    Machine machine;
    using F = FixedDisplays;
    machine.displays.modes = {
        F::make(1920, 1080, 32, 60), F::make(800, 600, 16, 75), F::make(1920, 1080, 32, 50),
        F::make(800, 600, 16, 60),   F::make(800, 600, 32, 60), F::make(1920, 1200, 32, 60),
        F::make(640, 480, 8, 60),
    };
    // Sorted by width, depth, refresh: the two 800 x 600 x 16 lines and the
    // two 1920 x 1080 lines fall next to each other and become one entry each.
    const std::vector<Entry> expected = {
        {8, 256, 640, 480},
        {16, 65'536, 800, 600},
        {32, 4'294'967'296, 800, 600},
        {32, 4'294'967'296, 1920, 1080},
        {32, 4'294'967'296, 1920, 1200},
    };
    // Seven modes leave five entries. An entry holds depth, colours, width and height but no
    // refresh rate, so 800 x 600 x 16 at 60 and at 75 Hz compare equal. The 2^32 colours of a
    // 32-bit mode need a 64-bit count.
    EXPECT_EQ(machine.questions.DisplayModeList(), expected);
}

TEST(RUVAzaDuvoTest, RepeatsAreDroppedOnlyNextToEachOther)
{
    Machine machine;
    using F = FixedDisplays;
    // Sorting by refresh rate puts 1920 x 1200 between the two 1080 lines.
    machine.displays.modes = {F::make(1920, 1080, 32, 60), F::make(1920, 1200, 32, 55), F::make(1920, 1080, 32, 50)};
    // Width and depth are the same throughout, so the order is 50, 55, 60 Hz and the 1920 x 1080
    // entry appears both first and last.
    const std::vector<Entry> expected = {
        {32, 4'294'967'296, 1920, 1080},
        {32, 4'294'967'296, 1920, 1200},
        {32, 4'294'967'296, 1920, 1080},
    };
    EXPECT_EQ(machine.questions.DisplayModeList(), expected);
}

TEST(RUVAzaDuvoTest, ReadsAtMost1024Modes)
{
    Machine machine;
    // The widths all differ, so no entry is dropped as a repeat and the list size shows the
    // reading limit alone.
    for (std::uint32_t i = 0; i < 1500; ++i)
        machine.displays.modes.push_back(FixedDisplays::make(100 + i, 100, 32));
    const std::vector<Entry> list = machine.questions.DisplayModeList();
    EXPECT_EQ(list.size(), 1024u);
    // Reading stops at the limit itself, without asking for index 1024.
    EXPECT_EQ(machine.displays.highestIndexAsked, 1023u);
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(machine.questions.GetGreatestResolution(width, height));
    // The same limit holds here: the widest mode read is 1123, although the list goes on to 1599.
    EXPECT_EQ(width, 100u + 1023u);
}

TEST(RUVAzaDuvoTest, DisplayQuestionsFailWithoutModes)
{
    Machine machine; // no current mode, empty list
    std::uint32_t a = 0, b = 0;
    std::uint64_t colours = 0;
    EXPECT_FALSE(machine.questions.GetCurrentResolution(a, b));
    EXPECT_FALSE(machine.questions.GetCurrentDepth(a, colours));
    EXPECT_FALSE(machine.questions.GetGreatestResolution(a, b));
    EXPECT_FALSE(machine.questions.GetGreatestDepth(a, colours));
}

TEST(RUVAzaDuvoTest, GreatestDepthAndItsColours)
{
    Machine machine;
    // The deepest mode has the smallest area, so an answer taken from the greatest resolution
    // would be wrong.
    machine.displays.modes = {FixedDisplays::make(1024, 768, 16), FixedDisplays::make(800, 600, 30),
                              FixedDisplays::make(1920, 1080, 24)};
    std::uint32_t bits = 0;
    std::uint64_t colours = 0;
    ASSERT_TRUE(machine.questions.GetGreatestDepth(bits, colours));
    EXPECT_EQ(bits, 30u);
    EXPECT_EQ(colours, std::uint64_t{1} << 30);
}

TEST(RUVAzaDuvoTest, FoldersAndServicePack)
{
    Machine machine;
    QString text;
    // The service pack text is the distribution name that the system reports.
    EXPECT_TRUE(machine.questions.GetServicePack(text));
    EXPECT_EQ(text, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_TRUE(machine.questions.GetTempFolder(text));
    EXPECT_EQ(text, QStringLiteral("/tmp/"));
    // A fresh string, so the last check shows that the two failing questions wrote nothing.
    QString folder;
    EXPECT_FALSE(machine.questions.GetWindowsFolder(folder));
    EXPECT_FALSE(machine.questions.GetSystemFolder(folder));
    EXPECT_TRUE(folder.isEmpty());
}

TEST(RUVAzaDuvoTest, EachMemoryQuestionRefreshesTheStatus)
{
    Machine machine;
    machine.system.memory = platform::MemoryStatus{8'000, 6'000, 2'000, 500, 1'000'000, 900'000};
    EXPECT_EQ(machine.questions.GetTotalPhysical(), 8'000u);
    EXPECT_EQ(machine.questions.GetAvailablePhysical(), 6'000u);
    EXPECT_EQ(machine.questions.GetTotalPageFile(), 2'000u);
    // Changed after earlier questions were answered; a status kept from them would still give 500.
    machine.system.memory->availableSwap = 400;
    EXPECT_EQ(machine.questions.GetAvailablePageFile(), 400u);
    EXPECT_EQ(machine.questions.GetTotalVirtual(), 1'000'000u);
    EXPECT_EQ(machine.questions.GetAvailableVirtual(), 900'000u);
    // Six questions, six queries.
    EXPECT_EQ(machine.system.memoryQueries, 6);

    machine.system.memory.reset();
    // A failed query gives 0 rather than the 8'000 read earlier.
    EXPECT_EQ(machine.questions.GetTotalPhysical(), 0u);
}

} // namespace
