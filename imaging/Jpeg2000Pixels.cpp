/*
 * Turns decoded component samples into the 32-bit pixels of a picture, one area of the reference
 * grid at a time. layoutOf has to succeed first: it rejects component geometry the arithmetic here
 * can't handle and picks the layout that convertArea then follows. convertArea splits an area into
 * bands of rows; in each, a ComponentRow per component yields 8-bit samples that convertRow merges
 * into pixels. Positions stay on the reference grid until pictureRow subtracts the image's origin.
 * blankArea fills areas for which no samples came.
 */
#include "imaging/Jpeg2000Pixels.h"

#include "imaging/RowBands.h"

#include <algorithm>
#include <cstring>

namespace imaging::jpeg2000 {

namespace {

// The sample of a plane that covers reference-grid position `at`: the one
// at or before it on the component's grid, kept inside the plane.
std::uint32_t coveringSample(std::uint32_t at, std::uint32_t step, std::uint32_t planeStart, std::uint32_t planeSize)
{
    const std::uint32_t onComponentGrid = at / step;
    // Rounding down can land before the plane: at position 5 with step 2, a plane starting at
    // ceil(5/2) = 3 is asked for sample 2. Without this test the unsigned subtraction would wrap
    // and the last sample be taken instead of the first.
    if (onComponentGrid < planeStart)
        return 0;
    return std::min(onComponentGrid - planeStart, planeSize - 1);
}

// One component's samples scaled to 8 bits, one row of an area at a time.
class ComponentRow {
public:
    ComponentRow(const opj_image_comp_t& component, const SamplePlane& plane, std::uint32_t areaX0, std::uint32_t width)
        : m_plane(plane), m_dy(component.dy), m_row(width)
    {
        // Full-resolution components starting with the area are read
        // straight along; the others through a column for each pixel.
        m_straight = component.dx == 1 && areaX0 == plane.x0 && width <= plane.width;
        // Worked out once, since the column mapping is the same for every row; a straight
        // component leaves this empty.
        if (!m_straight) {
            m_columns.resize(width);
            for (std::uint32_t x = 0; x < width; ++x)
                m_columns[x] = coveringSample(areaX0 + x, component.dx, plane.x0, plane.width);
        }
        // Moves signed samples up to start at zero: at 8 bits the offset is 128, so -128..127
        // becomes 0..255. The shift needs a precision of at least 1, which layoutOf ensures.
        m_offset = component.sgnd ? std::int64_t{1} << (component.prec - 1) : 0;
        m_maximum = (std::int64_t{1} << component.prec) - 1;
        // Up to 16 bits the table has at most 65536 entries and saves a division per sample.
        // Deeper components leave it empty, which toByte takes as the sign to compute each value.
        if (component.prec <= 16) {
            m_table.resize(static_cast<std::size_t>(m_maximum) + 1);
            for (std::int64_t v = 0; v <= m_maximum; ++v)
                m_table[static_cast<std::size_t>(v)] = scale(v);
        }
        m_signed = component.sgnd != 0;
    }

    // The component's row for reference-grid row gridY, as 8-bit values.
    const std::uint8_t* row(std::uint32_t gridY)
    {
        // Index of the row's first sample. With vertical subsampling, neighbouring grid rows give
        // the same index and so repeat a row.
        const std::size_t first = std::size_t{coveringSample(gridY, m_dy, m_plane.y0, m_plane.height)} * m_plane.width;
        switch (m_plane.sampleBytes) {
        case 1:
            if (m_signed)
                fill<std::int8_t>(first);
            else
                fill<std::uint8_t>(first);
            break;
        case 2:
            if (m_signed)
                fill<std::int16_t>(first);
            else
                fill<std::uint16_t>(first);
            break;
        default:
            // Four-byte samples are read as signed either way: with at most 31 bits of precision,
            // unsigned values fit too.
            fill<std::int32_t>(first);
            break;
        }
        // The buffer is reused, so the values last only until the next call.
        return m_row.data();
    }

private:
    // A tile's planes follow one another unpadded, so a plane of wider
    // samples after one of odd length starts at any byte.
    template <typename Sample>
    Sample sampleAt(std::size_t index) const
    {
        Sample sample;
        std::memcpy(&sample, m_plane.samples + index * sizeof(Sample), sizeof(Sample));
        return sample;
    }

    template <typename Sample>
    void fill(std::size_t first)
    {
        const std::size_t width = m_row.size();
        if (m_straight) {
            for (std::size_t x = 0; x < width; ++x)
                m_row[x] = toByte(sampleAt<Sample>(first + x));
        } else {
            for (std::size_t x = 0; x < width; ++x)
                m_row[x] = toByte(sampleAt<Sample>(first + m_columns[x]));
        }
    }

    std::uint8_t scale(std::int64_t value) const
    {
        // Adding half the maximum rounds to nearest: at 4 bits, 8 gives (2040 + 7) / 15 = 136. The
        // 64-bit type keeps the product from overflowing at 31 bits.
        return static_cast<std::uint8_t>((value * 255 + m_maximum / 2) / m_maximum);
    }
    std::uint8_t toByte(std::int64_t sample) const
    {
        // Samples can lie outside their declared range; clamping also keeps the table index within
        // bounds.
        const std::int64_t value = std::clamp<std::int64_t>(sample + m_offset, 0, m_maximum);
        return m_table.empty() ? scale(value) : m_table[static_cast<std::size_t>(value)];
    }

    // Copies the description only; the samples stay the caller's and must outlive this object.
    SamplePlane m_plane;
    std::uint32_t m_dy;
    std::vector<std::uint8_t> m_row;
    std::vector<std::uint32_t> m_columns;
    std::vector<std::uint8_t> m_table;
    bool m_straight = true;
    bool m_signed = false;
    std::int64_t m_offset = 0;
    std::int64_t m_maximum = 255;
};

inline std::uint8_t clampByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Full-range sYCC (ITU-R BT.601 coefficients) to sRGB.
inline std::uint32_t syccToRgb(int y, int cb, int cr)
{
    cb -= 128;
    cr -= 128;
    // The factors are fixed point with 16 fraction bits (91881 / 65536 is about 1.402), and 32768
    // adds the rounding half. With y = 128 and cr = 255, red comes to 128 + 178 = 306, hence the
    // clamp.
    const int r = y + ((91881 * cr + 32768) >> 16);
    const int g = y - ((22554 * cb + 46802 * cr + 32768) >> 16);
    const int b = y + ((116130 * cb + 32768) >> 16);
    return (std::uint32_t{clampByte(r)} << 16) | (std::uint32_t{clampByte(g)} << 8) | clampByte(b);
}

inline std::uint32_t cmykToRgb(int c, int m, int y, int k)
{
    // Zero ink means full light, and black dims what each ink lets through: ink 55 with k = 0
    // gives 200, while k = 255 gives 0 for any ink.
    const auto light = [k](int ink) { return static_cast<std::uint32_t>(((255 - ink) * (255 - k) + 127) / 255); };
    return (light(c) << 16) | (light(m) << 8) | light(y);
}

void convertRow(Layout layout, std::vector<ComponentRow>& components, std::uint32_t gridY, std::uint32_t width,
                std::uint32_t* out)
{
    // Slots without a component stay null, so the layout must not need more components than were
    // passed.
    const std::uint8_t* c[4] = {};
    for (std::size_t i = 0; i < components.size(); ++i)
        c[i] = components[i].row(gridY);
    const auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; };
    switch (layout) {
    case Layout::Grey:
        // The multiplication copies the grey value into all three colour bytes: 0x80 becomes
        // 0x808080.
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = 0xFF000000u | 0x010101u * c[0][x];
        break;
    case Layout::GreyAlpha:
        // Colour is written as it is, not multiplied by alpha.
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = (std::uint32_t{c[1][x]} << 24) | 0x010101u * c[0][x];
        break;
    case Layout::Rgb:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = 0xFF000000u | rgb(c[0][x], c[1][x], c[2][x]);
        break;
    case Layout::Rgba:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = (std::uint32_t{c[3][x]} << 24) | rgb(c[0][x], c[1][x], c[2][x]);
        break;
    case Layout::Sycc:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = 0xFF000000u | syccToRgb(c[0][x], c[1][x], c[2][x]);
        break;
    case Layout::Cmyk:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = 0xFF000000u | cmykToRgb(c[0][x], c[1][x], c[2][x], c[3][x]);
        break;
    }
}

bool componentUsable(const opj_image_t& image, const opj_image_comp_t& component)
{
    // Steps of zero would divide by zero in coveringSample. The unsigned differences are
    // meaningful only because layoutOf has already refused an empty or inverted image.
    return component.prec >= 1 && component.prec <= 31 && component.dx >= 1 && component.dy >= 1 && component.w > 0
        && component.h > 0 && component.w <= image.x1 - image.x0 && component.h <= image.y1 - image.y0;
}

// The first pixel of the area's row gridY in the picture.
std::uint32_t* pictureRow(const opj_image_t& image, GridArea area, std::uint32_t gridY, QImage& picture)
{
    return reinterpret_cast<std::uint32_t*>(picture.scanLine(static_cast<int>(gridY - image.y0))) + (area.x0 - image.x0);
}

} // namespace

bool layoutOf(const opj_image_t& image, Layout& layout)
{
    if (image.x1 <= image.x0 || image.y1 <= image.y0)
        return false;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        if (!componentUsable(image, image.comps[i]))
            return false;
    }
    switch (image.numcomps) {
    case 0: return false;
    case 1: layout = Layout::Grey; return true;
    case 2: layout = Layout::GreyAlpha; return true;
    case 3: layout = image.color_space == OPJ_CLRSPC_SYCC ? Layout::Sycc : Layout::Rgb; return true;
    default:
        // Components past the fourth are ignored, and so is the fourth itself for sYCC, which
        // stays opaque.
        layout = image.color_space == OPJ_CLRSPC_CMYK ? Layout::Cmyk
            : image.color_space == OPJ_CLRSPC_SYCC    ? Layout::Sycc
                                                      : Layout::Rgba;
        return true;
    }
}

bool hasAlpha(Layout layout)
{
    return layout == Layout::GreyAlpha || layout == Layout::Rgba;
}

int tileSampleBytes(const opj_image_comp_t& component)
{
    // Callers size the tile buffer and find each plane's offset with this, so it has to match the
    // widths the library writes: 12 bits take 2 bytes, 17 take 4.
    return component.prec <= 8 ? 1 : component.prec <= 16 ? 2 : 4;
}

void convertArea(const opj_image_t& image, Layout layout, const std::vector<SamplePlane>& planes, GridArea area,
                 QImage& picture)
{
    const std::uint32_t width = area.x1 - area.x0;
    const std::uint32_t height = area.y1 - area.y0;
    const std::size_t used = std::min<std::size_t>({image.numcomps, planes.size(), 4});
    // Each band of rows has its own row buffers, so bands convert side by side.
    forEachRowBand(static_cast<int>(width), static_cast<int>(height), [&](int first, int rows) {
        std::vector<ComponentRow> components;
        for (std::size_t c = 0; c < used; ++c)
            components.emplace_back(image.comps[c], planes[c], area.x0, width);
        // Band rows count from the area's top: in an area starting at grid row 100, row 8 is grid
        // row 108.
        for (int y = first; y < first + rows; ++y) {
            const std::uint32_t gridY = area.y0 + static_cast<std::uint32_t>(y);
            convertRow(layout, components, gridY, width, pictureRow(image, area, gridY, picture));
        }
    });
}

void blankArea(const opj_image_t& image, GridArea area, QImage& picture)
{
    // An inverted width would wrap to a huge unsigned count; inverted heights simply end the loop
    // below at once.
    if (area.x1 <= area.x0)
        return;
    // Transparent where the picture can show it, otherwise opaque black.
    const std::uint32_t blank = picture.hasAlphaChannel() ? 0u : 0xFF000000u;
    for (std::uint32_t gridY = area.y0; gridY < area.y1; ++gridY)
        std::fill_n(pictureRow(image, area, gridY, picture), area.x1 - area.x0, blank);
}

} // namespace imaging::jpeg2000
