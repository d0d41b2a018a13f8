/*
 * Checks the stored form of a window's placement and the rules for putting a window back on
 * screen. The record tests write placements to 48 bytes, read them back and offer damaged ones.
 * The ScreenFit tests give PlaceWithinReach a window, a title height and the available areas, and
 * compare the rectangle it returns. The last test joins a record with a settings file, where the
 * stored position and the window's present size are combined.
 */
#include "platform/files/SettingsStore.h"
#include "toolkit/CXTWindowPlacement.h"
#include "toolkit/ScreenFit.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The caller keeps offset + 4 within the array; nothing here checks it.
std::uint32_t word(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

} // namespace

TEST(WindowPlacementRecord, LaysOutFortyEightLittleEndianBytes)
{
    CXTWindowPlacement placement;
    placement.leadingWord = 0xAABBCCDD;
    placement.flags = 2;
    placement.showCommand = SW_SHOWMAXIMIZED;
    placement.minPosition[0] = -1;
    placement.minPosition[1] = -2;
    placement.maxPosition[0] = -8;
    placement.maxPosition[1] = 9;
    placement.normalRect = QRect(QPoint(-5, 20), QSize(800, 600));

    const QByteArray bytes = placement.toBytes();
    ASSERT_EQ(bytes.size(), 48);
    // The record's right and bottom lie one past the last pixel: -5 + 800 = 795 and 20 + 600 =
    // 620, where QRect::right() would say 794. Negative numbers appear in two's complement, so -1
    // is 0xFFFFFFFF and -5 is 0xFFFFFFFB.
    const std::uint32_t expected[12] = {0xAABBCCDD, 48, 2, 3, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFF8, 9,
                                        0xFFFFFFFB, 20, 795, 620};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(word(bytes, i * 4), expected[i]) << "offset " << i * 4;
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xDD) << "little-endian";

    CXTWindowPlacement back;
    ASSERT_TRUE(CXTWindowPlacement::fromBytes(bytes, back));
    // Comparing the bytes covers the fields that have no check of their own, such as flags and the
    // two positions.
    EXPECT_EQ(back.toBytes(), bytes);
    EXPECT_EQ(back.normalRect, placement.normalRect);
}

TEST(WindowPlacementRecord, RefusesRecordsOfAnotherSizeOrWithoutARectangle)
{
    const QByteArray good = [] {
        CXTWindowPlacement p;
        p.normalRect = QRect(10, 10, 300, 200);
        return p.toBytes();
    }();
    // The good record has left 10 and right 310. Right sits at byte 40, and 5 there puts it before
    // left while the size stays 48, so only the check of the rectangle can refuse it.
    QByteArray inverted = good;
    qToLittleEndian<std::uint32_t>(5, inverted.data() + 40);   // right left of left

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"47 bytes", good.left(47)},
        {"49 bytes", good + '\0'},
        {"44 bytes of the old record alone", good.mid(4)},
        {"all zero", QByteArray(48, '\0')},
        {"inverted rectangle", inverted},
    };
    for (const auto& c : cases) {
        CXTWindowPlacement placement;
        EXPECT_FALSE(CXTWindowPlacement::fromBytes(c.bytes, placement)) << c.name;
        // A refused record must leave the show command at SW_SHOW.
        EXPECT_EQ(placement.showCommand, SW_SHOW) << c.name;
    }
}

namespace {

// Writes the sides straight into a valid record, at bytes 32, 36, 40 and 44, because the widths
// wanted here do not fit the int that QRect uses for a width.
QByteArray recordWithSides(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    CXTWindowPlacement p;
    p.normalRect = QRect(0, 0, 10, 10);
    QByteArray bytes = p.toBytes();
    const std::int32_t sides[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian(static_cast<std::uint32_t>(sides[i]), bytes.data() + 32 + 4 * i);
    return bytes;
}

} // namespace

// Sides anywhere in the signed 32-bit range load and come back unchanged:
// nothing subtracts one side from another in 32 bits.
TEST(WindowPlacementRecord, KeepsSidesAtTheEndsOfTheRange)
{
    // Right minus left is 4000000000, beyond the 2147483647 a signed 32-bit number can hold.
    const QByteArray bytes = recordWithSides(-2000000000, -2000000000, 2000000000, 2000000000);
    CXTWindowPlacement placement;
    ASSERT_TRUE(CXTWindowPlacement::fromBytes(bytes, placement));
    EXPECT_EQ(placement.normalRect.left(), -2000000000);
    // QRect's bottom is the last row inside, so it is one less than the stored side; toBytes has
    // to add that one again.
    EXPECT_EQ(placement.normalRect.bottom(), 2000000000 - 1);
    EXPECT_EQ(placement.toBytes(), bytes);
}

// Two screens side by side with a panel on the first: the available areas.
const QList<QRect> kAreas = {QRect(0, 30, 1280, 994), QRect(1280, 0, 1024, 768)};
// Height of the strip at the window's top that has to be reachable; the rest of the window may lie
// off screen.
constexpr int kTitle = 20;

// A window stays if 100 pixels of its title's width can be reached, or the whole title if it is
// narrower. At x -600 a width of 700 leaves exactly 100 and stays; at -601 it leaves 99 and moves.
// Touching monitors add up: from 1230, 50 pixels on the first and 50 on the second are enough.
// With a gap between them the same 50 and 50 do not count as one piece, and the window moves to
// 1280 - 300 = 980.
TEST(ScreenFit, KeepsAWindowWhoseTitleCanBeGrabbedAndMovesOneWhoseCannot)
{
    struct Case {
        const char* what;
        QRect window;
        QRect expected;
        // Cases that name no areas get the two screens above; the others bring their own layout.
        QList<QRect> areas = kAreas;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"straddling both stays", QRect(1000, 100, 700, 500), QRect(1000, 100, 700, 500)},
        {"spanning both stays, wider than either", QRect(100, 100, 2200, 700), QRect(100, 100, 2200, 700)},
        {"the body off every screen stays", QRect(200, 900, 800, 600), QRect(200, 900, 800, 600)},
        {"a grab's width of title on screen stays", QRect(-600, 100, 700, 500), QRect(-600, 100, 700, 500)},
        {"less than a grab's width moves", QRect(-601, 100, 700, 500), QRect(0, 100, 700, 500)},
        {"title under the panel moves down", QRect(100, 0, 800, 600), QRect(100, 30, 800, 600)},
        {"title under the panel but on the next monitor stays", QRect(1000, 10, 600, 400),
         QRect(1000, 10, 600, 400)},
        {"a grab's width made of two monitors stays", QRect(1230, 40, 300, 200), QRect(1230, 40, 300, 200),
         {QRect(0, 30, 1280, 994), QRect(1280, 0, 50, 768)}},
        {"narrower than a grab, its whole title across two monitors stays", QRect(1250, 40, 60, 200),
         QRect(1250, 40, 60, 200)},
        {"narrower than a grab, part of its title off every screen moves", QRect(-10, 40, 60, 200),
         QRect(0, 40, 60, 200)},
        {"half a grab on each side of a gap moves", QRect(1230, 40, 300, 200), QRect(980, 40, 300, 200),
         {QRect(0, 30, 1280, 994), QRect(1290, 0, 50, 768)}},
        {"title on the seam of monitors one above the other stays", QRect(100, 490, 400, 300),
         QRect(100, 490, 400, 300), {QRect(0, 0, 1000, 500), QRect(0, 500, 1000, 500)}},
        {"far up and left lands in the first's corner", QRect(-2000, -2000, 700, 500), QRect(0, 30, 700, 500)},
        {"far right lands on the second", QRect(5000, 100, 700, 500), QRect(1604, 100, 700, 500)},
        {"below the second, nearer to the first", QRect(1300, 800, 500, 300), QRect(780, 724, 500, 300)},
        {"too wide for the nearest goes whole onto one that holds it", QRect(5000, 100, 1100, 500),
         QRect(180, 100, 1100, 500)},
        {"larger than the desktop shrinks to the largest area", QRect(0, 0, 100000, 100000),
         QRect(0, 30, 1280, 994)},
        {"off screen and wider than any area shrinks to the largest", QRect(-5000, 100, 2200, 700),
         QRect(0, 100, 1280, 700)},
        {"near the ends of the range", QRect(QPoint(-2000000000, -2000000000), QPoint(1999999999, 1999999999)),
         QRect(0, 30, 1280, 994)},
    };
    // A moved window goes only as far as needed to fit an area: 5000 becomes 1280 + 1024 - 700 =
    // 1604 on the second screen. A width of 1100 exceeds that screen's 1024, so it lands on the
    // first, at 1280 - 1100 = 180. Only a window that no area can hold is shrunk.
    for (const Case& c : cases)
        EXPECT_EQ(PlaceWithinReach(c.window, kTitle, c.areas), c.expected) << c.what;
}

TEST(ScreenFit, WithoutScreensLeavesTheWindowAlone)
{
    EXPECT_EQ(PlaceWithinReach(QRect(-50, -50, 300, 200), kTitle, {}), QRect(-50, -50, 300, 200));
    // A list holding just an empty rectangle counts as having no screens, too.
    EXPECT_EQ(PlaceWithinReach(QRect(-50, -50, 300, 200), kTitle, {QRect()}), QRect(-50, -50, 300, 200));
}

// Where a window's place cannot be known, the record read from the window
// takes its position from the stored record and keeps its own size.
TEST(WindowPlacementRecord, KeepsTheStoredPositionWithTheWindowsSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QRect readFromWindow(0, 0, 900, 700);
    const struct {
        const char* name;
        std::optional<QRect> stored;
        QRect expected;
    } cases[] = {
        {"stored", QRect(300, 200, 800, 600), QRect(300, 200, 900, 700)},
        {"nothing stored", std::nullopt, readFromWindow},
        {"no room for the size below the end of the range", QRect(2147483000, 0, 100, 100), readFromWindow},
    };
    // Each case has a settings file named after it, so a record stored by one case cannot reach
    // the next.
    for (const auto& c : cases) {
        platform::SettingsStore settings(folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".conf")));
        // Without a stored rectangle nothing is written, and the placement must keep the position
        // it was given.
        if (c.stored) {
            CXTWindowPlacement stored;
            stored.normalRect = *c.stored;
            platform::SettingsStore::Entries save;
            stored.SaveWindowPos(save);
            ASSERT_TRUE(settings.writeAll(save));
        }
        CXTWindowPlacement placement;
        placement.normalRect = readFromWindow;
        // In the last case the stored left is 2147483000, and 900 more would pass 2147483647. The
        // stored position is then dropped as a whole, not clamped.
        placement.KeepStoredPosition(settings);
        EXPECT_EQ(placement.normalRect, c.expected) << c.name;
    }
}
