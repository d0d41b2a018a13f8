#pragma once

#include <QImage>

namespace imaging {

// Turns a picture stored as a camera wrote it into the upright picture its
// orientation value (1 to 8, as in EXIF and TIFF) describes. Other values
// leave it as stored. Returns false when the turned copy cannot be allocated.
bool applyOrientation(QImage& picture, int orientation);

} // namespace imaging
