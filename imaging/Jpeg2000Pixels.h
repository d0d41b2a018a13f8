#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

#include <openjpeg.h>

// JPEG 2000 components, as OpenJPEG decodes them, turned into the picture's
// 32-bit pixels: grey, grey with alpha, RGB or RGBA, with sYCC and CMYK
// turned into sRGB, and every sample rounded to 8 bits.
namespace imaging::jpeg2000 {

enum class Layout { Grey, GreyAlpha, Rgb, Rgba, Sycc, Cmyk };

// How the image's components (from its header) make a pixel; false when
// they make none we show.
bool layoutOf(const opj_image_t& image, Layout& layout);
bool hasAlpha(Layout layout);

// OpenJPEG hands a tile's samples over in 1, 2 or 4 bytes by precision.
int tileSampleBytes(const opj_image_comp_t& component);

// One component's decoded samples over an area: the whole image (32-bit
// samples) or one tile. x0 and y0 place its first sample on the
// component's own grid, which the reference grid subsamples by dx and dy.
struct SamplePlane {
    const std::uint8_t* samples = nullptr;
    int sampleBytes = 4;
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// An area of the reference grid; the picture's top-left pixel is the
// image's (x0, y0).
struct GridArea {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
};

// Writes the picture's pixels of area from the planes of the image's first
// components, each pixel from the samples that cover it.
void convertArea(const opj_image_t& image, Layout layout, const std::vector<SamplePlane>& planes, GridArea area,
                 QImage& picture);

// Fills area with what shows where no data came: black, or clear for a
// picture with alpha.
void blankArea(const opj_image_t& image, GridArea area, QImage& picture);

} // namespace imaging::jpeg2000
