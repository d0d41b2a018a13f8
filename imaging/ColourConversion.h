#pragma once

#include "imaging/ColourProfile.h"

#include <QImage>

#include <cstdint>
#include <span>

// Pictures are converted once, as they are decoded, from the colours their
// file states to the display's, so drawing never converts.
namespace imaging {

// What the four bytes of each pixel of a freshly decoded picture hold before
// conversion. The picture is in one of QImage's 32-bit formats with alpha or
// padding last (RGB32, ARGB32, RGBX8888, RGBA8888, premultiplied or not),
// and the converted colours come out in that format's order.
enum class SampleModel {
    Colour,       // the three colours in the format's order
    Grey,         // as Colour, with red = green = blue
    Cmyk,         // cyan, magenta, yellow, black inks
    InvertedCmyk, // the same inks stored inverted, as Adobe's applications write them
};

// Turns the picture's samples, described by profile, into the display's
// colours, in place (a premultiplied picture becomes straight when its
// colours change). Nothing is touched when the two already agree (no
// profile or an sRGB one on an sRGB display). A profile that does not fit
// the samples, or cannot be used, is ignored: colour and grey pictures then
// count as sRGB, and the answer is false for inks, whose samples are left
// as they were for the caller to convert plainly.
bool convertToDisplay(QImage& picture, const ColourProfile& profile, SampleModel model = SampleModel::Colour);

// The profile of the display pictures are shown on. Empty, unusable or
// non-RGB bytes mean sRGB, as does never calling this. Call it before the
// first picture is decoded; conversions already running keep the old one.
void setDisplayProfile(std::span<const std::uint8_t> icc);

} // namespace imaging
