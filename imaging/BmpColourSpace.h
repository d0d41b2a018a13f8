#pragma once

#include "imaging/ColourProfile.h"
#include "imaging/ImageReader.h"

namespace imaging {

// The colour space a bitmap's version 4 or 5 header states: an embedded
// profile, or calibrated RGB from its endpoints and gammas. sRGB, the
// system's own space, linked profiles and older headers give no profile.
ColourProfile bmpColourProfile(FileBytes file);

} // namespace imaging
