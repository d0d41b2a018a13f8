#include "toolkit/CXTWindowPlacement.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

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
    const std::uint32_t expected[12] = {0xAABBCCDD, 48, 2, 3, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFF8, 9,
                                        0xFFFFFFFB, 20, 795, 620};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(word(bytes, i * 4), expected[i]) << "offset " << i * 4;
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xDD) << "little-endian";

    CXTWindowPlacement back;
    ASSERT_TRUE(CXTWindowPlacement::fromBytes(bytes, back));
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
        EXPECT_EQ(placement.showCommand, SW_SHOW) << c.name;
    }
}
