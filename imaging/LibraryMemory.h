#pragma once

#include <cstdint>
#include <span>

// The memory limits handed to libjpeg and libtiff, sized from what the picture
// at hand really needs: blanket constants either refuse pictures the pixel
// limit lets through or let hostile headers claim far more than they need.
namespace imaging {

// Room for a library's working buffers beside its one large allocation.
inline constexpr std::uint64_t kLibraryWorkingRoom = std::uint64_t{64} << 20;

// One JPEG component as libjpeg lays it out: its size in 8 x 8 blocks and its
// sampling factors.
struct JpegComponentBlocks {
    std::uint64_t widthInBlocks;
    std::uint64_t heightInBlocks;
    int horizontalSampling;
    int verticalSampling;
};

// libjpeg's limit: the coefficients of the whole picture, which a progressive
// or multi-scan file keeps until its last scan (128 bytes a block, rows and
// columns of blocks rounded up to whole sampling units), and working room.
std::uint64_t jpegMemoryLimit(std::span<const JpegComponentBlocks> components);

// libtiff's single-allocation limit: its largest buffer is one decoded strip or
// tile (of every plane, when planes are stored apart) or one stored strip or
// tile read whole, whichever is larger; and working room.
std::uint64_t tiffSingleAllocationLimit(std::uint64_t decodedStripOrTileBytes, std::uint64_t largestStoredBytes);

} // namespace imaging
