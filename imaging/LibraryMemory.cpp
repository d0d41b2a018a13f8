/*
 * Computes byte ceilings for the decoding libraries from a picture's own dimensions, adding the
 * same working room to each.
 */
#include "imaging/LibraryMemory.h"

#include <algorithm>

namespace imaging {

namespace {

constexpr std::uint64_t kBlockBytes = 64 * 2; // 64 coefficients of 16 bits

std::uint64_t roundUp(std::uint64_t value, std::uint64_t step)
{
    // A zero step leaves the value as it is, avoiding a division by zero.
    return step == 0 ? value : (value + step - 1) / step * step;
}

} // namespace

std::uint64_t jpegMemoryLimit(std::span<const JpegComponentBlocks> components)
{
    std::uint64_t coefficients = 0;
    for (const JpegComponentBlocks& c : components) {
        // 5 by 3 blocks at sampling 2 by 2 count as 6 by 4: 24 blocks, 3072 bytes.
        const std::uint64_t blocks = roundUp(c.widthInBlocks, static_cast<std::uint64_t>(c.horizontalSampling))
            * roundUp(c.heightInBlocks, static_cast<std::uint64_t>(c.verticalSampling));
        coefficients += blocks * kBlockBytes;
    }
    return coefficients + kLibraryWorkingRoom;
}

std::uint64_t tiffSingleAllocationLimit(std::uint64_t decodedStripOrTileBytes, std::uint64_t largestStoredBytes)
{
    return std::max(decodedStripOrTileBytes, largestStoredBytes) + kLibraryWorkingRoom;
}

} // namespace imaging
