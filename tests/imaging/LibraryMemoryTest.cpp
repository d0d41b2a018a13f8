// The libraries' memory limits follow the picture: a 30000 x 20000 panorama
// gets what its coefficients or strips need, whatever its sampling.
#include "imaging/CheckedSize.h"
#include "imaging/LibraryMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using imaging::JpegComponentBlocks;

// The components of a width x height JPEG with these sampling factors, laid
// out in blocks as libjpeg lays them out.
std::vector<JpegComponentBlocks> jpegComponents(std::uint64_t width, std::uint64_t height,
                                                std::initializer_list<std::pair<int, int>> sampling)
{
    int maxH = 1, maxV = 1;
    for (const auto& [h, v] : sampling) {
        maxH = std::max(maxH, h);
        maxV = std::max(maxV, v);
    }
    std::vector<JpegComponentBlocks> components;
    for (const auto& [h, v] : sampling) {
        const std::uint64_t w = (width * static_cast<std::uint64_t>(h) + maxH - 1) / maxH;
        const std::uint64_t ht = (height * static_cast<std::uint64_t>(v) + maxV - 1) / maxV;
        components.push_back({(w + 7) / 8, (ht + 7) / 8, h, v});
    }
    return components;
}

TEST(LibraryMemory, JpegLimitHoldsEveryCoefficientOfAPanorama)
{
    struct Case {
        const char* sampling;
        std::uint64_t width, height;
        std::initializer_list<std::pair<int, int>> factors;
        std::uint64_t coefficientBytesPerTwoPixels; // 2 bytes a sample
    };
    const Case cases[] = {
        {"4:4:4", 30000, 20000, {{1, 1}, {1, 1}, {1, 1}}, 12},
        {"4:2:2", 30000, 20000, {{2, 1}, {1, 1}, {1, 1}}, 8},
        {"4:2:0", 30000, 20000, {{2, 2}, {1, 1}, {1, 1}}, 6},
        {"grey", 30000, 20000, {{1, 1}}, 4},
        {"CMYK at the pixel limit", 32768, 32768, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampling);
        const std::uint64_t needed = c.width * c.height * c.coefficientBytesPerTwoPixels / 2;
        const std::uint64_t limit = imaging::jpegMemoryLimit(jpegComponents(c.width, c.height, c.factors));
        EXPECT_GE(limit, needed + (std::uint64_t{32} << 20)) << "room for the working buffers";
        EXPECT_LE(limit, needed + (std::uint64_t{128} << 20)) << "not a blanket allowance";
    }
}

// The rows and columns of blocks are rounded up to whole sampling units, as
// libjpeg allocates them.
TEST(LibraryMemory, JpegLimitRoundsBlocksToSamplingUnits)
{
    const JpegComponentBlocks oddLuma{3, 3, 2, 2};
    EXPECT_EQ(imaging::jpegMemoryLimit({&oddLuma, 1}), 4 * 4 * 128 + imaging::kLibraryWorkingRoom);
}

TEST(LibraryMemory, TiffLimitHoldsTheLargestStripOrTile)
{
    // One strip of 30000 x 20000 RGB, or of 14000 x 14000: the whole picture in one buffer.
    for (const std::uint64_t strip : {std::uint64_t{30000} * 20000 * 3, std::uint64_t{14000} * 14000 * 3}) {
        const std::uint64_t limit = imaging::tiffSingleAllocationLimit(strip, std::uint64_t{1} << 20);
        EXPECT_GE(limit, strip);
        EXPECT_LE(limit, strip + (std::uint64_t{128} << 20));
    }
    // A stored strip larger than its decoded size (poorly compressed) counts too.
    EXPECT_GE(imaging::tiffSingleAllocationLimit(1000, std::uint64_t{600} << 20), std::uint64_t{600} << 20);
    // Small tiles keep the limit small.
    EXPECT_LE(imaging::tiffSingleAllocationLimit(256 * 256 * 4, 100000), std::uint64_t{128} << 20);
}

} // namespace
