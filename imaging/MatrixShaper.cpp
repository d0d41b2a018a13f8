/*
 * Converts pixels between two RGB profiles that are each described by three curves and three
 * colourants. between() reads the profiles and evaluates the curves once, folding both colourant
 * matrices into one and storing the curves as tables; convert() then needs only lookups and one
 * matrix multiplication a pixel. A pair that does not fit, or a tag that cannot be read, yields
 * nothing. The finished shaper keeps no handle to either profile, and converting leaves it
 * unchanged.
 */
#include "imaging/MatrixShaper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace imaging {

namespace {

using Matrix = std::array<double, 9>;  // row-major

// Red, green, blue order is shared by the matrix columns and the tables' first index, so both tag
// lists must keep it.
constexpr cmsTagSignature kCurveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
constexpr cmsTagSignature kColourantTags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};

// For curves we create ourselves; those from cmsReadTag belong to the profile and must not be
// freed.
struct CurveDeleter {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};

// Little CMS prefers a profile's tables to its matrix when it has both, so
// such a profile is left to it.
bool hasAnyTag(cmsHPROFILE profile, std::initializer_list<cmsTagSignature> tags)
{
    return std::any_of(tags.begin(), tags.end(), [profile](cmsTagSignature tag) { return cmsIsTag(profile, tag); });
}

bool isMatrixShaperRgb(cmsHPROFILE profile)
{
    // Tables of both directions are ruled out because the same test serves source and display.
    return cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile)
        && !hasAnyTag(profile, {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigBToA0Tag,
                                cmsSigBToA1Tag, cmsSigBToD0Tag, cmsSigBToD1Tag});
}

// Columns are the colourants: RGB to the connection space's XYZ.
std::optional<Matrix> colourantMatrix(cmsHPROFILE profile)
{
    Matrix m{};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColourantTags[c]));
        if (!xyz)
            return std::nullopt;
        // Colourant c fills column c: red's X, Y and Z land at 0, 3 and 6.
        m[static_cast<std::size_t>(c)] = xyz->X;
        m[static_cast<std::size_t>(3 + c)] = xyz->Y;
        m[static_cast<std::size_t>(6 + c)] = xyz->Z;
    }
    return m;
}

std::optional<Matrix> inverse(const Matrix& m)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    // Colourants lying almost in one plane have a determinant near zero, and dividing by it would
    // blow the entries up.
    if (!std::isfinite(det) || std::abs(det) < 1e-9)
        return std::nullopt;
    return Matrix{(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                  (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                  (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                  (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                  (m[0] * m[4] - m[1] * m[3]) / det};
}

Matrix product(const Matrix& a, const Matrix& b)
{
    Matrix p{};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t column = 0; column < 3; ++column)
            for (std::size_t k = 0; k < 3; ++k)
                p[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
    return p;
}

// A damaged curve may answer NaN; it counts as black.
std::uint8_t toByte(float value)
{
    // The negated test also catches NaN, for which every ordering comparison is false.
    if (!(value > 0))
        return 0;
    // Rounds to nearest: 0.5 gives 127.5, stored as 128. Capping at 1 first keeps the result
    // within a byte.
    return static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}

} // namespace

std::optional<MatrixShaper> MatrixShaper::between(cmsHPROFILE source, cmsHPROFILE display)
{
    if (!isMatrixShaperRgb(source) || !isMatrixShaperRgb(display))
        return std::nullopt;
    const std::optional<Matrix> toConnection = colourantMatrix(source);
    const std::optional<Matrix> fromDisplay = colourantMatrix(display);
    const std::optional<Matrix> toDisplay = fromDisplay ? inverse(*fromDisplay) : std::nullopt;
    if (!toConnection || !toDisplay)
        return std::nullopt;
    MatrixShaper shaper;
    // The source matrix stands on the right because it applies first: linear source RGB to XYZ,
    // then XYZ to linear display RGB.
    const Matrix combined = product(*toDisplay, *toConnection);
    for (std::size_t i = 0; i < 9; ++i) {
        if (!std::isfinite(combined[i]))
            return std::nullopt;
        shaper.m_matrix[i] = static_cast<float>(combined[i]);
    }
    for (std::size_t c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, kCurveTags[c]));
        const auto* displayCurve = static_cast<const cmsToneCurve*>(cmsReadTag(display, kCurveTags[c]));
        if (!curve || !displayCurve)
            return std::nullopt;
        // The display's curve runs from samples to linear light; output needs the opposite
        // direction. The reversed curve is only needed until its table is filled.
        const std::unique_ptr<cmsToneCurve, CurveDeleter> reversed(cmsReverseToneCurve(displayCurve));
        if (!reversed)
            return std::nullopt;
        for (std::size_t i = 0; i < 256; ++i)
            shaper.m_toLinear[c][i] = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(i) / 255.0f);
        for (std::size_t i = 0; i < kEncodeSteps; ++i) {
            // Rebuilds the float that entry i stands for, the counterpart of encodeIndex: entry 0
            // is 2^-24, entry 23552 is 0.5 and the last, 24576, is 1.0. Both must use the same
            // constants.
            const float linear = std::bit_cast<float>(kDarkestBits + static_cast<std::int32_t>(i << kDroppedBits));
            shaper.m_toSamples[c][i] = toByte(cmsEvalToneCurveFloat(reversed.get(), linear));
        }
    }
    return shaper;
}

// Positive floats order like their bits; negative ones (out of gamut) fall
// below the darkest entry, values past 1 above the last.
std::size_t MatrixShaper::encodeIndex(float linear)
{
    // Compared as signed integers, floats with the sign bit set are negative and clamp to the
    // first entry. Infinities and NaN are clamped too, so the index stays inside the table.
    const std::int32_t bits = std::clamp(std::bit_cast<std::int32_t>(linear), kDarkestBits, kOneBits);
    // Adding half a step before the shift picks the nearest entry. At 1.0 the half step is shifted
    // away again, so the index stops at 24576.
    return static_cast<std::size_t>((bits - kDarkestBits + (1 << (kDroppedBits - 1))) >> kDroppedBits);
}

// Everything the loop reads is held in locals: stores through the byte
// pointer could alias the members, which would reload them per pixel.
template <int RedOffset>
void MatrixShaper::convertIn(std::uint8_t* pixels, std::size_t count) const
{
    constexpr int kBlueOffset = 2 - RedOffset;
    const float* const redIn = m_toLinear[0].data();
    const float* const greenIn = m_toLinear[1].data();
    const float* const blueIn = m_toLinear[2].data();
    const std::uint8_t* const redOut = m_toSamples[0].data();
    const std::uint8_t* const greenOut = m_toSamples[1].data();
    const std::uint8_t* const blueOut = m_toSamples[2].data();
    const auto [m0, m1, m2, m3, m4, m5, m6, m7, m8] = m_matrix;
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        // All three samples are read before any is stored, since each output depends on all of
        // them.
        const float r = redIn[pixels[RedOffset]];
        const float g = greenIn[pixels[1]];
        const float b = blueIn[pixels[kBlueOffset]];
        const std::uint8_t red = redOut[encodeIndex(m0 * r + m1 * g + m2 * b)];
        const std::uint8_t green = greenOut[encodeIndex(m3 * r + m4 * g + m5 * b)];
        const std::uint8_t blue = blueOut[encodeIndex(m6 * r + m7 * g + m8 * b)];
        pixels[RedOffset] = red;
        pixels[1] = green;
        pixels[kBlueOffset] = blue;
    }
}

void MatrixShaper::convert(std::uint8_t* pixels, std::size_t count, int redOffset) const
{
    // Choosing the byte order once here makes the offsets compile-time constants in the loop. Any
    // value other than 0 is taken as 2.
    if (redOffset == 0)
        convertIn<0>(pixels, count);
    else
        convertIn<2>(pixels, count);
}

} // namespace imaging
