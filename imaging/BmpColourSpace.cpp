#include "imaging/BmpColourSpace.h"

#include "imaging/ByteCursor.h"
#include "imaging/CheckedSize.h"

#include <array>
#include <optional>

namespace imaging {

namespace {

constexpr std::size_t kInfoHeaderStart = 14;
constexpr std::uint32_t kVersion4Size = 108;
constexpr std::uint32_t kVersion5Size = 124;
// Offsets in the information header.
constexpr std::size_t kColourSpaceType = 56;
constexpr std::size_t kProfileData = 112;

constexpr std::uint32_t kCalibratedRgb = 0;
constexpr std::uint32_t kEmbedded = 0x4D424544; // 'MBED'

// FXPT2DOT30: 2 integer bits, 30 fraction bits.
double fixed2Dot30(std::uint32_t value)
{
    return static_cast<double>(value) / (1u << 30);
}

double fixed16Dot16(std::uint32_t value)
{
    return static_cast<double>(value) / (1u << 16);
}

// Unusable points (X + Y + Z of zero) come out at (0, 0), which the
// profile builder refuses.
Chromaticity chromaticityOf(double x, double y, double z)
{
    const double sum = x + y + z;
    if (sum <= 0)
        return {};
    return {x / sum, y / sum};
}

// Endpoints are the XYZ of the full red, green and blue; white is their sum.
ColourProfile calibratedRgb(ByteCursor& c)
{
    double xyz[3][3];
    for (auto& endpoint : xyz)
        for (double& value : endpoint)
            value = fixed2Dot30(c.u32le());
    std::array<double, 3> gammas{};
    for (double& gamma : gammas)
        gamma = fixed16Dot16(c.u32le());
    if (c.failed())
        return {};
    RgbChromaticities space;
    space.red = chromaticityOf(xyz[0][0], xyz[0][1], xyz[0][2]);
    space.green = chromaticityOf(xyz[1][0], xyz[1][1], xyz[1][2]);
    space.blue = chromaticityOf(xyz[2][0], xyz[2][1], xyz[2][2]);
    space.white = chromaticityOf(xyz[0][0] + xyz[1][0] + xyz[2][0], xyz[0][1] + xyz[1][1] + xyz[2][1],
                                 xyz[0][2] + xyz[1][2] + xyz[2][2]);
    return rgbProfileFromPrimaries(space, gammas);
}

// The profile's offset counts from the start of the information header.
ColourProfile embedded(FileBytes file)
{
    ByteCursor c(file, kInfoHeaderStart + kProfileData);
    const std::uint32_t offset = c.u32le();
    const std::uint32_t size = c.u32le();
    const std::optional<std::size_t> start = checkedAdd(kInfoHeaderStart, offset);
    if (c.failed() || !start || *start > file.size() || size > file.size() - *start)
        return {};
    return ColourProfile::fromIcc(file.subspan(*start, size));
}

} // namespace

ColourProfile bmpColourProfile(FileBytes file)
{
    ByteCursor c(file, kInfoHeaderStart);
    const std::uint32_t headerSize = c.u32le();
    if (c.failed() || (headerSize != kVersion4Size && headerSize != kVersion5Size))
        return {};
    c.skip(kColourSpaceType - 4);
    const std::uint32_t type = c.u32le();
    if (c.failed())
        return {};
    if (type == kCalibratedRgb)
        return calibratedRgb(c);
    if (type == kEmbedded && headerSize == kVersion5Size)
        return embedded(file);
    return {};
}

} // namespace imaging
