/*
 * Brings two descriptions of colour to one form, a ColourProfile holding ICC bytes. Embedded
 * profiles are only checked for length and copied, not parsed; chromaticities and exponents are
 * checked for range, built into a profile by Little CMS and serialised. Each refusal returns a
 * default ColourProfile, whose kind is Unstated, so callers need no separate error path.
 */
#include "imaging/ColourProfile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>

namespace imaging {

namespace {

// An ICC header is 128 bytes, followed by the tag count.
constexpr std::size_t kMinProfileBytes = 132;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    // Most significant byte first, whatever the machine's own order: 00 00 02 0C gives 524.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool plausibleChromaticity(Chromaticity c)
{
    return std::isfinite(c.x) && std::isfinite(c.y) && c.x > 0 && c.x < 1 && c.y > 0 && c.y < 1;
}

bool plausibleExponent(double exponent)
{
    return std::isfinite(exponent) && exponent >= 0.1 && exponent <= 10;
}

cmsCIExyY toXyY(Chromaticity c)
{
    return {c.x, c.y, 1.0};
}

struct CurveDeleter {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct ProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};

std::vector<std::uint8_t> serialise(cmsHPROFILE profile)
{
    // With a null buffer Little CMS only reports the size needed; the second call fills a buffer
    // of that size.
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace

ColourProfile ColourProfile::fromIcc(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kMinProfileBytes || bytes.size() > kMaxProfileBytes)
        return {};
    const std::uint32_t declared = bigEndian32(bytes.data());
    // In a buffer of 3004 bytes, a declared 3000 keeps the first 3000; a declared 3010 is refused,
    // as the copy below would read past the end.
    if (declared < kMinProfileBytes || declared > bytes.size())
        return {};
    // Some writers pad the profile; what lies past its declared end is not
    // part of it.
    return {Kind::Icc, {bytes.begin(), bytes.begin() + declared}};
}

ColourProfile rgbProfileFromPrimaries(const RgbChromaticities& space, const std::array<double, 3>& exponents)
{
    for (Chromaticity c : {space.white, space.red, space.green, space.blue}) {
        if (!plausibleChromaticity(c))
            return {};
    }
    for (double exponent : exponents) {
        if (!plausibleExponent(exponent))
            return {};
    }
    std::unique_ptr<cmsToneCurve, CurveDeleter> curves[3];
    for (int i = 0; i < 3; ++i) {
        // An exponent of 2.2 takes a sample of 0.5 to about 0.22 of full light.
        curves[i].reset(cmsBuildGamma(nullptr, exponents[static_cast<std::size_t>(i)]));
        if (!curves[i])
            return {};
    }
    const cmsCIExyY white = toXyY(space.white);
    const cmsCIExyYTRIPLE primaries{toXyY(space.red), toXyY(space.green), toXyY(space.blue)};
    // Borrowed pointers: the curves array still owns the curves and frees them on every return.
    cmsToneCurve* const transfer[3] = {curves[0].get(), curves[1].get(), curves[2].get()};
    // Primaries on one line give no matrix; Little CMS refuses them.
    const std::unique_ptr<void, ProfileDeleter> profile(cmsCreateRGBProfile(&white, &primaries, transfer));
    if (!profile)
        return {};
    std::vector<std::uint8_t> bytes = serialise(profile.get());
    if (bytes.empty())
        return {};
    return {ColourProfile::Kind::Icc, std::move(bytes)};
}

} // namespace imaging
