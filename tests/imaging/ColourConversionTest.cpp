// Conversion of decoded samples to the display's colours: each profile kind
// against Little CMS run directly on the raw samples, the cases where
// nothing may change, and profiles that must be ignored.
#include "ColourTestProfiles.h"
#include "TestPictures.h"

#include "imaging/ColourConversion.h"
#include "imaging/ColourProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using colourtest::expectedColours;
using colourtest::ghostscriptProfile;
using colourtest::largestDifference;
using imaging::ColourProfile;
using imaging::SampleModel;

// Saturated and dark colours alike, so a wrong matrix or curve shows.
QImage colourfulPicture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Rows are written as QRgb, so the format must have 32 bits per pixel in that layout. The
    // factors differ to make the channels vary apart from each other: x = 7, y = 0 gives red 259 %
    // 256 = 3, green 0, blue 161 and alpha 77.
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba((x * 37) % 256, (y * 59) % 256, ((x + y) * 23) % 256, (x * 11 + y) % 256);
    }
    return picture;
}

// The display goes back to sRGB after every test.
class ColourConversion : public ::testing::Test {
protected:
    // The display profile is held outside the tests' objects, so one left behind by
    // DisplayProfileDecidesTheTarget would shift the results of a test run after it.
    void TearDown() override { imaging::setDisplayProfile({}); }
};

TEST_F(ColourConversion, RgbProfilesMatchLittleCmsOnTheRawSamples)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> icc;
    };
    const Case cases[] = {
        {"Adobe RGB (1998) compatible", ghostscriptProfile("a98.icc")},
        {"Display P3", colourtest::displayP3()},
    };
    for (const Case& c : cases) {
        // An empty profile would be ignored by the conversion, and the comparison would say
        // nothing about this colour space.
        ASSERT_FALSE(c.icc.empty()) << c.name;
        const QImage raw = colourfulPicture(61, 47);
        // The copy shares its pixels with raw until it is written to, when QImage detaches it; raw
        // keeps the decoded samples for the reference.
        QImage picture = raw;
        EXPECT_TRUE(imaging::convertToDisplay(picture, ColourProfile::fromIcc(c.icc)));
        // One level per channel leaves room for rounding. The next check is needed as well, since
        // it fails if the picture was simply left alone.
        EXPECT_LE(largestDifference(picture, expectedColours(raw, c.icc)), 1) << c.name;
        EXPECT_GT(largestDifference(picture, raw), 20) << c.name << ": the colours must change";
    }
}

TEST_F(ColourConversion, AlphaSurvivesTheConversion)
{
    // The format has to carry alpha: pixel() reports 255 for RGB32 whatever the fourth byte holds,
    // so a loss would not show.
    const QImage raw = colourfulPicture(40, 30, QImage::Format_ARGB32);
    QImage picture = raw;
    imaging::convertToDisplay(picture, ColourProfile::fromIcc(colourtest::displayP3()));
    for (int y = 0; y < raw.height(); ++y)
        for (int x = 0; x < raw.width(); ++x)
            ASSERT_EQ(qAlpha(picture.pixel(x, y)), qAlpha(raw.pixel(x, y))) << x << "," << y;
}

// Large enough to be split between threads, with a height that does not
// divide evenly: every row must be converted exactly once.
TEST_F(ColourConversion, LargePicturesAreConvertedInEveryRow)
{
    const std::vector<std::uint8_t> adobe = ghostscriptProfile("a98.icc");
    // 1013 is prime, so no split into several bands of rows comes out even: four bands of 253
    // leave one row over. A row left out would keep its raw colours and one converted twice would
    // go too far, and both show in the largest difference.
    const QImage raw = colourfulPicture(1021, 1013);
    QImage picture = raw;
    imaging::convertToDisplay(picture, ColourProfile::fromIcc(adobe));
    EXPECT_LE(largestDifference(picture, expectedColours(raw, adobe)), 1);
}

TEST_F(ColourConversion, GreyProfileConvertsGreySamples)
{
    const std::vector<std::uint8_t> grey = colourtest::linearGrey();
    QImage picture(256, 1, QImage::Format_RGB32);
    std::vector<std::uint8_t> raw(256);
    // The single row holds each grey level once, at the x equal to its value, so v serves below as
    // both position and sample.
    for (int v = 0; v < 256; ++v) {
        raw[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
        picture.setPixel(v, 0, qRgb(v, v, v));
    }
    std::vector<std::uint8_t> expected(256 * 3);
    colourtest::TestTransform(grey, TYPE_GRAY_8, {}, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC)
        .run(raw.data(), expected.data(), 256);
    imaging::convertToDisplay(picture, ColourProfile::fromIcc(grey), SampleModel::Grey);
    for (int v = 0; v < 256; ++v) {
        const QRgb pixel = picture.pixel(v, 0);
        // The reference is packed RGB of three bytes a pixel, so the red for level 128 is at byte
        // 384.
        const std::uint8_t* want = &expected[static_cast<std::size_t>(v) * 3];
        EXPECT_NEAR(qRed(pixel), want[0], 1) << v;
        EXPECT_NEAR(qGreen(pixel), want[1], 1) << v;
        EXPECT_NEAR(qBlue(pixel), want[2], 1) << v;
    }
    // Linear 128 / 255 is about 0.502, which sRGB encodes as about 188; the bound of 170 tells
    // that from a sample left at 128.
    EXPECT_GT(qRed(picture.pixel(128, 0)), 170) << "linear mid grey is light in sRGB";
}

// Both byte orders of 32-bit pictures, one after the other with the same
// profile: the colours come out in each one's own order.
TEST_F(ColourConversion, InksGoThroughThePressProfile)
{
    const std::vector<std::uint8_t> press = ghostscriptProfile("default_cmyk.icc");
    ASSERT_FALSE(press.empty());
    using Order = std::pair<bool, QImage::Format>;
    for (const auto& [inverted, format] : {Order{false, QImage::Format_RGB32}, Order{false, QImage::Format_RGBX8888},
                                           Order{true, QImage::Format_RGBX8888}, Order{true, QImage::Format_RGB32}}) {
        SCOPED_TRACE(format);
        QImage picture(32, 8, format);
        std::vector<std::uint8_t> inks;
        for (int y = 0; y < picture.height(); ++y) {
            // Ink bytes go straight into the row's memory as cyan, magenta, yellow and black,
            // whatever the picture's format says about colours; the sample model passed to the
            // conversion tells how to read them. The pixel at x = 1, y = 1 holds 8, 32, 247, 1.
            // With 32 columns and 8 rows no product exceeds a byte, the largest being 248.
            std::uint8_t* row = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t pixel[4] = {std::uint8_t(x * 8), std::uint8_t(y * 32), std::uint8_t(255 - x * 8),
                                               std::uint8_t(x * y)};
                std::copy(pixel, pixel + 4, row + 4 * x);
                inks.insert(inks.end(), pixel, pixel + 4);
            }
        }
        // Four ink bytes become three colour bytes: 256 pixels make 1024 bytes in and 768 out.
        std::vector<std::uint8_t> expected(inks.size() / 4 * 3);
        // The reversed type makes Little CMS read 0 as full ink and 255 as none, so the same bytes
        // serve as input for both sample models.
        colourtest::TestTransform(press, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, {}, TYPE_RGB_8, INTENT_PERCEPTUAL)
            .run(inks.data(), expected.data(), static_cast<int>(inks.size() / 4));
        ASSERT_TRUE(imaging::convertToDisplay(picture, ColourProfile::fromIcc(press),
                                              inverted ? SampleModel::InvertedCmyk : SampleModel::Cmyk));
        for (int i = 0; i < picture.width() * picture.height(); ++i) {
            // pixel() returns red, green and blue in their places for either byte order, so a
            // conversion that wrote the wrong order shows as swapped channels. Index 33 is the
            // pixel at x = 1, y = 1.
            const QRgb pixel = picture.pixel(i % picture.width(), i / picture.width());
            const std::uint8_t* want = &expected[static_cast<std::size_t>(i) * 3];
            ASSERT_NEAR(qRed(pixel), want[0], 1) << i << (inverted ? " inverted" : "");
            ASSERT_NEAR(qGreen(pixel), want[1], 1) << i;
            ASSERT_NEAR(qBlue(pixel), want[2], 1) << i;
            // The fourth byte held black ink before the conversion and must not come through as
            // transparency.
            ASSERT_EQ(qAlpha(pixel), 255) << i;
        }
    }
}

TEST_F(ColourConversion, SrgbPicturesOnAnSrgbDisplayStayAsDecoded)
{
    const std::vector<std::uint8_t> lcmsSrgb = colourtest::srgb();
    const std::vector<std::uint8_t> ghostscriptSrgb = ghostscriptProfile("srgb.icc");
    ASSERT_FALSE(ghostscriptSrgb.empty());
    // Four ways to say sRGB: no profile, the built-in one, and two ICC profiles from different
    // sources. The check below allows no tolerance, so even a conversion that is off by one
    // through rounding fails, and the call still has to report success.
    const ColourProfile sources[] = {ColourProfile{}, ColourProfile::srgb(), ColourProfile::fromIcc(lcmsSrgb),
                                     ColourProfile::fromIcc(ghostscriptSrgb)};
    for (const ColourProfile& source : sources) {
        const QImage raw = colourfulPicture(64, 64, QImage::Format_ARGB32);
        QImage picture = raw;
        EXPECT_TRUE(imaging::convertToDisplay(picture, source));
        EXPECT_EQ(picture, raw);
    }
}

// Every one of these is ignored: colour samples count as sRGB and stay as
// they are; ink samples are refused and left for the plain conversion.
TEST_F(ColourConversion, DamagedOrUnfittingProfilesAreIgnored)
{
    const std::vector<std::uint8_t> adobe = ghostscriptProfile("a98.icc");
    const std::vector<std::uint8_t> press = ghostscriptProfile("default_cmyk.icc");
    std::vector<std::uint8_t> claimsMore = adobe;
    // An ICC profile starts with its size in four bytes, high byte first, so 0x7F in the third
    // declares at least 32512 bytes.
    claimsMore[2] = 0x7F;  // declared size far past the end
    std::vector<std::uint8_t> scrambledTags = adobe;
    // The 128-byte header and the four bytes of the tag count stay as they were; the tag table and
    // the data after it are overwritten, so the damage lies behind a header that still reads well.
    for (std::size_t i = 132; i < scrambledTags.size(); ++i)
        scrambledTags[i] = static_cast<std::uint8_t>(i * 131);
    std::vector<std::uint8_t> noise(600);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // 0x0258 is 600, the length of the buffer, so the size field alone gives no ground to refuse
    // it.
    noise[0] = 0, noise[1] = 0, noise[2] = 0x02, noise[3] = 0x58;  // a header size that fits
    // The header still declares the full size, about twice what is left.
    const std::vector<std::uint8_t> halfOfAdobe(adobe.begin(), adobe.begin() + static_cast<long>(adobe.size() / 2));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> icc;
        SampleModel model;
    };
    const Case cases[] = {
        {"empty", {}, SampleModel::Colour},
        {"truncated", halfOfAdobe, SampleModel::Colour},
        {"claims more bytes", claimsMore, SampleModel::Colour},
        {"scrambled tags", scrambledTags, SampleModel::Colour},
        {"noise", noise, SampleModel::Colour},
        {"press profile on colour", press, SampleModel::Colour},
        {"grey profile on colour", colourtest::linearGrey(), SampleModel::Colour},
        {"RGB profile on grey", adobe, SampleModel::Grey},
        {"RGB profile on inks", adobe, SampleModel::Cmyk},
        {"no profile on inks", {}, SampleModel::InvertedCmyk},
        {"damaged press profile", std::vector<std::uint8_t>(press.begin(), press.begin() + 2000), SampleModel::Cmyk},
    };
    for (const Case& c : cases) {
        const QImage raw = colourfulPicture(33, 17);
        QImage picture = raw;
        // Grey samples go with colour here: with an RGB profile that does not suit them the call
        // still reports true. Only the two ink models expect false, and the picture has to be
        // unchanged in either case.
        const bool inks = c.model == SampleModel::Cmyk || c.model == SampleModel::InvertedCmyk;
        EXPECT_EQ(imaging::convertToDisplay(picture, ColourProfile::fromIcc(c.icc), c.model), !inks) << c.name;
        EXPECT_EQ(picture, raw) << c.name;
    }
}

TEST_F(ColourConversion, ProfileBytesAreBoundedByTheirHeader)
{
    std::vector<std::uint8_t> padded = colourtest::srgb();
    // Taken before the padding is added, since the kept profile must end at the size its header
    // declares and drop the 100 extra bytes.
    const std::size_t size = padded.size();
    padded.resize(size + 100, 0xAA);
    EXPECT_EQ(ColourProfile::fromIcc(padded).icc.size(), size);

    std::vector<std::uint8_t> huge(imaging::kMaxProfileBytes + 1);
    huge[0] = 0x01;  // declares about 16 MiB, and holds it
    EXPECT_EQ(ColourProfile::fromIcc(huge).kind, ColourProfile::Kind::Unstated);
    // 131 bytes are one short of the 132 that the header and the tag count take together.
    EXPECT_EQ(ColourProfile::fromIcc({padded.data(), 131}).kind, ColourProfile::Kind::Unstated);
}

TEST_F(ColourConversion, PrimariesAndExponentsMakeAnRgbSpace)
{
    // The pairs are x and y of white, red, green and blue, in that order; these are the Display P3
    // primaries with a D65 white.
    const imaging::RgbChromaticities p3{{0.3127, 0.3290}, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
    const ColourProfile built = imaging::rgbProfileFromPrimaries(p3, {2.2, 2.2, 2.2});
    ASSERT_EQ(built.kind, ColourProfile::Kind::Icc);

    // The same space written by Little CMS itself.
    const std::vector<std::uint8_t> reference =
        colourtest::rgbProfile({{0.3127, 0.3290}, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}, 2.2);
    const QImage raw = colourfulPicture(50, 50);
    QImage picture = raw;
    imaging::convertToDisplay(picture, built);
    EXPECT_LE(largestDifference(picture, expectedColours(raw, reference)), 1);
    EXPECT_GT(largestDifference(picture, raw), 5);

    struct Case {
        const char* name;
        imaging::RgbChromaticities space;
        std::array<double, 3> exponents;
    };
    // Input from which no usable space can be built. A white y of 0 would be a divisor when x and
    // y are turned into XYZ, and primaries at (0.2, 0.2), (0.3, 0.3) and (0.4, 0.4) enclose no
    // area, so their matrix has no inverse. The exponent cases spoil a single channel, so all
    // three have to be checked.
    const Case refused[] = {
        {"zero white y", {{0.3127, 0.0}, p3.red, p3.green, p3.blue}, {2.2, 2.2, 2.2}},
        {"outside the square", {p3.white, {1.5, 0.3}, p3.green, p3.blue}, {2.2, 2.2, 2.2}},
        {"not a number", {p3.white, p3.red, {std::nan(""), 0.6}, p3.blue}, {2.2, 2.2, 2.2}},
        {"primaries on a line", {p3.white, {0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}}, {2.2, 2.2, 2.2}},
        {"zero exponent", p3, {2.2, 0.0, 2.2}},
        {"huge exponent", p3, {2.2, 2.2, 1e9}},
    };
    for (const Case& c : refused)
        EXPECT_EQ(imaging::rgbProfileFromPrimaries(c.space, c.exponents).kind, ColourProfile::Kind::Unstated) << c.name;
}

TEST_F(ColourConversion, DisplayProfileDecidesTheTarget)
{
    const std::vector<std::uint8_t> adobe = ghostscriptProfile("a98.icc");
    const QImage raw = colourfulPicture(40, 40);

    imaging::setDisplayProfile(adobe);
    QImage untagged = raw;
    imaging::convertToDisplay(untagged, ColourProfile{});
    // A picture without a profile counts as sRGB, so on this display it has to be converted from
    // sRGB to the Adobe space.
    EXPECT_LE(largestDifference(untagged, expectedColours(raw, colourtest::srgb(), adobe)), 1);
    EXPECT_GT(largestDifference(untagged, raw), 20);
    QImage sameAsDisplay = raw;
    imaging::convertToDisplay(sameAsDisplay, ColourProfile::fromIcc(adobe));
    // Source and display are the same space here, so the samples must stay exact, without rounding
    // from a needless conversion.
    EXPECT_EQ(sameAsDisplay, raw);
    QImage p3 = raw;
    const std::vector<std::uint8_t> p3Profile = colourtest::displayP3();
    imaging::convertToDisplay(p3, ColourProfile::fromIcc(p3Profile));
    EXPECT_LE(largestDifference(p3, expectedColours(raw, p3Profile, adobe)), 1);

    // Unusable display profiles leave the display on sRGB.
    const std::vector<std::uint8_t> unusable[] = {colourtest::srgb(), colourtest::linearGrey(),
                                                  ghostscriptProfile("default_cmyk.icc"),
                                                  std::vector<std::uint8_t>(adobe.begin(), adobe.begin() + 300)};
    for (const std::vector<std::uint8_t>& display : unusable) {
        // Each call must also replace the profile set before it. Were the Adobe one still in
        // force, the untagged picture would change by more than 20 levels, as shown above, and the
        // exact comparison would fail.
        imaging::setDisplayProfile(display);
        QImage picture = raw;
        imaging::convertToDisplay(picture, ColourProfile{});
        EXPECT_EQ(picture, raw);
    }
}

} // namespace
