#pragma once

#include "TestPictures.h"

#include <QImage>

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Profiles and expected pixels for the colour tests, made with Little CMS
// directly, never through the code under test.
namespace colourtest {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

inline const char kGhostscriptIcc[] = "/usr/share/color/icc/ghostscript/";

inline std::vector<std::uint8_t> ghostscriptProfile(const char* name)
{
    return testpictures::readBytes(QString::fromLatin1(kGhostscriptIcc) + QString::fromLatin1(name));
}

inline std::vector<std::uint8_t> bytesOf(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

inline cmsToneCurve* srgbCurve()
{
    const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// Display P3: DCI-P3 primaries, D65 white and the sRGB curve.
inline std::vector<std::uint8_t> displayP3()
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    cmsToneCurve* curve = srgbCurve();
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytesOf(profile.get());
}

// Grey stored as linear light, so mid grey is far from sRGB's mid grey.
inline std::vector<std::uint8_t> linearGrey()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    const Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), linear));
    cmsFreeToneCurve(linear);
    return bytesOf(profile.get());
}

struct Chromaticity {
    double x, y;
};
struct Primaries {
    Chromaticity white, red, green, blue;
};
inline constexpr Primaries kSrgbPrimaries{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};

// An RGB space with one plain power curve on all three channels.
inline std::vector<std::uint8_t> rgbProfile(const Primaries& space, double exponent)
{
    const cmsCIExyY white{space.white.x, space.white.y, 1.0};
    const cmsCIExyYTRIPLE primaries{{space.red.x, space.red.y, 1.0},
                                    {space.green.x, space.green.y, 1.0},
                                    {space.blue.x, space.blue.y, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, exponent);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytesOf(profile.get());
}

inline std::vector<std::uint8_t> srgb()
{
    const Profile profile(cmsCreate_sRGBProfile());
    return bytesOf(profile.get());
}

// A transform from one profile to another (empty: sRGB), in pixel formats
// chosen by the caller.
class TestTransform {
public:
    TestTransform(const std::vector<std::uint8_t>& from, cmsUInt32Number fromFormat, const std::vector<std::uint8_t>& to,
                  cmsUInt32Number toFormat, cmsUInt32Number intent)
    {
        const Profile source(open(from));
        const Profile target(open(to));
        m_transform = cmsCreateTransform(source.get(), fromFormat, target.get(), toFormat, intent, 0);
    }
    ~TestTransform() { cmsDeleteTransform(m_transform); }
    TestTransform(const TestTransform&) = delete;
    TestTransform& operator=(const TestTransform&) = delete;

    void run(const void* in, void* out, int count) const
    {
        cmsDoTransform(m_transform, in, out, static_cast<cmsUInt32Number>(count));
    }

private:
    static cmsHPROFILE open(const std::vector<std::uint8_t>& bytes)
    {
        return bytes.empty() ? cmsCreate_sRGBProfile()
                             : cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    }

    cmsHTRANSFORM m_transform = nullptr;
};

// An RGB picture seen through the profile it came with, as it should look
// on a display of profile `to` (empty: sRGB).
inline QImage expectedColours(const QImage& raw, const std::vector<std::uint8_t>& from,
                              const std::vector<std::uint8_t>& to = {}, cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC)
{
    const QImage rgba = raw.convertToFormat(QImage::Format_RGBA8888);
    QImage expected(rgba.size(), QImage::Format_RGBA8888);
    const TestTransform transform(from, TYPE_RGBA_8, to, TYPE_RGBA_8, intent);
    for (int y = 0; y < rgba.height(); ++y)
        transform.run(rgba.constScanLine(y), expected.scanLine(y), rgba.width());
    return expected;
}

// Largest difference of any colour channel between two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage right = b.convertToFormat(QImage::Format_RGBA8888);
    if (left.size() != right.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const uchar* l = left.constScanLine(y);
        const uchar* r = right.constScanLine(y);
        for (int x = 0; x < left.width() * 4; ++x) {
            if (x % 4 != 3)
                largest = std::max(largest, std::abs(int{l[x]} - int{r[x]}));
        }
    }
    return largest;
}

} // namespace colourtest
