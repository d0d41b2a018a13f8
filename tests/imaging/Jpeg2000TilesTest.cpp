// Tiled JPEG 2000: decoded tile by tile into the picture, except where the
// library can only remap components over the whole image.
#include "AllocationMeter.h"
#include "TestPictures.h"

#include "imaging/DecodeBudget.h"
#include "imaging/Readers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const char* name)
{
    return testpictures::readBytes(testpictures::dataPath(QString::fromLatin1(name)));
}

// 512 x 512 pixels in 16 tiles: beside the picture, the decode holds one
// tile's samples and the library's bookkeeping, not its 32-bit planes of the
// whole image (three times the picture).
TEST(Jpeg2000Tiles, DecodeHoldsOneTileBesideThePicture)
{
    const Bytes bytes = fixture("library/j2k_many_tiles.j2k");
    ASSERT_FALSE(bytes.empty());
    QImage picture;
    allocationmeter::start();
    const imaging::DecodeStatus status = imaging::readJpeg2000CodeStream(bytes, picture);
    const std::uint64_t peak = allocationmeter::stop();
    ASSERT_EQ(status, imaging::DecodeStatus::Ok);
    ASSERT_EQ(picture.size(), QSize(512, 512));
    const auto pictureBytes = static_cast<std::uint64_t>(picture.sizeInBytes());
    EXPECT_LT(peak, 2 * pictureBytes) << "peak " << peak << " for a picture of " << pictureBytes;
}

// The same stream under a background decode's budget: the picture is 1 MiB,
// one tile's samples beside it a quarter more, the whole image's 32-bit
// planes three MiB more. A budget for the tile's set lets it decode tile by
// tile; one that holds the picture but not a tile beside it does not.
TEST(Jpeg2000Tiles, ABudgetForOneTileBesideThePictureIsEnough)
{
    const Bytes bytes = fixture("library/j2k_many_tiles.j2k");
    ASSERT_FALSE(bytes.empty());
    const struct {
        std::uint64_t budget;
        imaging::DecodeStatus expected;
    } cases[] = {
        {std::uint64_t{2} << 20, imaging::DecodeStatus::Ok},
        {(std::uint64_t{1} << 20) + (std::uint64_t{128} << 10), imaging::DecodeStatus::TooLarge},
    };
    for (const auto& c : cases) {
        const imaging::DecodeBudgetScope budget(c.budget);
        QImage picture;
        EXPECT_EQ(imaging::readJpeg2000CodeStream(bytes, picture), c.expected) << "budget " << c.budget;
        EXPECT_EQ(picture.isNull(), c.expected != imaging::DecodeStatus::Ok) << "budget " << c.budget;
    }
}

// Channel definitions (a JP2 "cdef" box) that put the first component in
// blue's place and the third in red's.
Bytes withRedAndBlueSwapped(Bytes jp2)
{
    const char type[] = {'c', 'd', 'e', 'f'};
    const auto box = std::search(jp2.begin(), jp2.end(), std::begin(type), std::end(type));
    if (box == jp2.end())
        return {};
    // A count, then for each channel its number, type and association.
    const std::size_t first = static_cast<std::size_t>(box - jp2.begin()) + 6;
    const std::size_t channels = std::size_t{jp2[first - 2]} << 8 | jp2[first - 1];
    for (std::size_t i = 0; i < channels; ++i) {
        std::uint8_t* entry = jp2.data() + first + 6 * i;
        if (entry[1] == 0 || entry[1] == 2)
            entry[5] = static_cast<std::uint8_t>(3 - entry[1]);  // association: 1 red, 3 blue
    }
    return jp2;
}

TEST(Jpeg2000Tiles, ChannelDefinitionsPutTiledComponentsInTheirPlaces)
{
    const Bytes swapped = withRedAndBlueSwapped(fixture("library/jp2_rgba_tiled.jp2"));
    ASSERT_FALSE(swapped.empty());
    QImage picture;
    ASSERT_EQ(imaging::readJp2(swapped, picture), imaging::DecodeStatus::Ok);
    const QImage expected = testpictures::readPam(testpictures::dataPath(QStringLiteral("library/src_rgba.pam")))
                                .rgbSwapped();
    const auto difference = testpictures::compare(picture, expected);
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->largest, 0) << "at (" << difference->x << ", " << difference->y << ")";
}

} // namespace
