#pragma once

#include "imaging/ImageReader.h"

#include <span>

namespace imaging {

// The readers in detection order: each is tried from the first byte of the
// file, and the first that decodes it wins.
std::span<const ImageReader> readerTable();

} // namespace imaging
