/*
 * Rearranges a picture's 32-bit pixels for the eight orientation values. Flips and the half turn
 * work in place and cannot fail; the four orientations that swap the sides go through a second
 * picture, which replaces the stored one only once it is filled.
 */
#include "imaging/Orientation.h"

#include "imaging/LargeBuffer.h"

#include <algorithm>
#include <cstdint>

namespace imaging {

namespace {

enum class Turn { Transpose, Clockwise, Transverse, CounterClockwise };

// Stored pixel that lands at (x, y) of the upright picture, for the four
// orientations that swap width and height.
inline void storedPosition(Turn turn, int x, int y, int storedWidth, int storedHeight, int& sx, int& sy)
{
    // With 3 by 2 stored pixels, Clockwise fills (0, 0) from stored (0, 1), the bottom left
    // corner, and (1, 2) from (2, 0), the top right.
    switch (turn) {
    case Turn::Transpose: sx = y; sy = x; break;
    case Turn::Clockwise: sx = y; sy = storedHeight - 1 - x; break;
    case Turn::Transverse: sx = storedWidth - 1 - y; sy = storedHeight - 1 - x; break;
    case Turn::CounterClockwise: sx = storedWidth - 1 - y; sy = x; break;
    }
}

// Flips in place, so a flipped picture never needs a second copy.
void mirror(QImage& picture, bool horizontally, bool vertically)
{
    const int width = picture.width();
    const int height = picture.height();
    if (vertically) {
        // Of five rows, 0 and 4 then 1 and 3 change places; the middle one stays.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            auto* upper = reinterpret_cast<std::uint32_t*>(picture.scanLine(top));
            auto* lower = reinterpret_cast<std::uint32_t*>(picture.scanLine(bottom));
            std::swap_ranges(upper, upper + width, lower);
        }
    }
    if (horizontally) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
            std::reverse(line, line + width);
        }
    }
}

bool turn(QImage& picture, Turn how)
{
    // Height and width change places here. On failure the caller's picture is still untouched.
    QImage upright = allocateLargePicture(picture.height(), picture.width(), picture.format());
    if (upright.isNull())
        return false;
    const int storedWidth = picture.width();
    const int storedHeight = picture.height();
    for (int y = 0; y < upright.height(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(upright.scanLine(y));
        for (int x = 0; x < upright.width(); ++x) {
            int sx = 0;
            int sy = 0;
            storedPosition(how, x, y, storedWidth, storedHeight, sx, sy);
            // Reading through constScanLine keeps a shared picture from being copied.
            out[x] = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(sy))[sx];
        }
    }
    picture = std::move(upright);
    return true;
}

} // namespace

bool applyOrientation(QImage& picture, int orientation)
{
    // 1 is already upright and takes the default. Flipping both ways, as for 3, is a half turn.
    switch (orientation) {
    case 2: mirror(picture, true, false); return true;
    case 3: mirror(picture, true, true); return true;
    case 4: mirror(picture, false, true); return true;
    case 5: return turn(picture, Turn::Transpose);
    case 6: return turn(picture, Turn::Clockwise);
    case 7: return turn(picture, Turn::Transverse);
    case 8: return turn(picture, Turn::CounterClockwise);
    default: return true;
    }
}

} // namespace imaging
