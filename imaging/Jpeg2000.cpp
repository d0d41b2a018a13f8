// JPEG 2000 code streams and JP2 files through OpenJPEG, read from memory.
// Components become grey, grey with alpha, RGB or RGBA, with sYCC and CMYK
// turned into sRGB, and every sample rounded to 8 bits.
#include "imaging/CheckedSize.h"
#include "imaging/Readers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <openjpeg.h>

namespace imaging {

namespace {

struct Source {
    FileBytes file;
    std::size_t position;
};

OPJ_SIZE_T readBytes(void* out, OPJ_SIZE_T length, void* user)
{
    auto* source = static_cast<Source*>(user);
    const std::size_t left = source->file.size() - source->position;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t count = std::min<std::size_t>(length, left);
    std::memcpy(out, source->file.data() + source->position, count);
    source->position += count;
    return count;
}

OPJ_OFF_T skipBytes(OPJ_OFF_T count, void* user)
{
    auto* source = static_cast<Source*>(user);
    if (count < 0)
        return -1;
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(count), source->file.size() - source->position);
    source->position += step;
    return static_cast<OPJ_OFF_T>(step);
}

OPJ_BOOL seekTo(OPJ_OFF_T position, void* user)
{
    auto* source = static_cast<Source*>(user);
    if (position < 0 || static_cast<std::uint64_t>(position) > source->file.size())
        return OPJ_FALSE;
    source->position = static_cast<std::size_t>(position);
    return OPJ_TRUE;
}

void stayQuiet(const char*, void*) {}

struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One component's samples as 8-bit values, for one output row.
class ComponentRow {
public:
    ComponentRow(const opj_image_t& image, const opj_image_comp_t& component, std::uint32_t width)
        : m_component(component), m_columns(width)
    {
        const std::uint32_t imageWidth = image.x1 - image.x0;
        const std::uint32_t imageHeight = image.y1 - image.y0;
        m_imageHeight = imageHeight;
        for (std::uint32_t x = 0; x < width; ++x)
            m_columns[x] = static_cast<std::uint32_t>(std::uint64_t{x} * component.w / imageWidth);
        m_offset = component.sgnd ? std::int64_t{1} << (component.prec - 1) : 0;
        m_maximum = (std::int64_t{1} << component.prec) - 1;
    }

    // The component's value at column x of row y, scaled to 0..255.
    const std::int32_t* source(std::uint32_t y) const
    {
        const std::uint32_t row = static_cast<std::uint32_t>(std::uint64_t{y} * m_component.h / m_imageHeight);
        return m_component.data + std::size_t{row} * m_component.w;
    }
    std::uint8_t at(const std::int32_t* row, std::uint32_t x) const
    {
        const std::int64_t value = std::clamp<std::int64_t>(std::int64_t{row[m_columns[x]]} + m_offset, 0, m_maximum);
        return static_cast<std::uint8_t>((value * 255 + m_maximum / 2) / m_maximum);
    }

private:
    const opj_image_comp_t& m_component;
    std::vector<std::uint32_t> m_columns;
    std::uint32_t m_imageHeight = 1;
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
    const int r = y + ((91881 * cr + 32768) >> 16);
    const int g = y - ((22554 * cb + 46802 * cr + 32768) >> 16);
    const int b = y + ((116130 * cb + 32768) >> 16);
    return (std::uint32_t{clampByte(r)} << 16) | (std::uint32_t{clampByte(g)} << 8) | clampByte(b);
}

inline std::uint32_t cmykToRgb(int c, int m, int y, int k)
{
    const auto light = [k](int ink) { return static_cast<std::uint32_t>(((255 - ink) * (255 - k) + 127) / 255); };
    return (light(c) << 16) | (light(m) << 8) | light(y);
}

enum class Layout { Grey, GreyAlpha, Rgb, Rgba, Sycc, Cmyk };

bool componentUsable(const opj_image_t& image, const opj_image_comp_t& component)
{
    return component.data && component.prec >= 1 && component.prec <= 31 && component.w > 0 && component.h > 0
        && component.w <= image.x1 - image.x0 && component.h <= image.y1 - image.y0;
}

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

void convertRow(Layout layout, const std::vector<ComponentRow>& components, std::uint32_t y, std::uint32_t width,
                std::uint32_t* out)
{
    const std::size_t used = std::min<std::size_t>(components.size(), 4);
    const std::int32_t* rows[4] = {};
    for (std::size_t c = 0; c < used; ++c)
        rows[c] = components[c].source(y);
    const auto v = [&](std::size_t c, std::uint32_t x) { return components[c].at(rows[c], x); };
    for (std::uint32_t x = 0; x < width; ++x) {
        switch (layout) {
        case Layout::Grey: out[x] = 0xFF000000u | 0x010101u * v(0, x); break;
        case Layout::GreyAlpha: out[x] = (std::uint32_t{v(1, x)} << 24) | 0x010101u * v(0, x); break;
        case Layout::Rgb:
            out[x] = 0xFF000000u | (std::uint32_t{v(0, x)} << 16) | (std::uint32_t{v(1, x)} << 8) | v(2, x);
            break;
        case Layout::Rgba:
            out[x] = (std::uint32_t{v(3, x)} << 24) | (std::uint32_t{v(0, x)} << 16) | (std::uint32_t{v(1, x)} << 8)
                | v(2, x);
            break;
        case Layout::Sycc: out[x] = 0xFF000000u | syccToRgb(v(0, x), v(1, x), v(2, x)); break;
        case Layout::Cmyk: out[x] = 0xFF000000u | cmykToRgb(v(0, x), v(1, x), v(2, x), v(3, x)); break;
        }
    }
}

DecodeStatus toPicture(const opj_image_t& image, QImage& picture)
{
    Layout layout = Layout::Grey;
    if (!layoutOf(image, layout))
        return DecodeStatus::Unsupported;
    const std::uint32_t width = image.x1 - image.x0;
    const std::uint32_t height = image.y1 - image.y0;
    if (!allocatePicture(width, height, hasAlpha(layout), picture))
        return DecodeStatus::TooLarge;
    std::vector<ComponentRow> components;
    for (OPJ_UINT32 c = 0; c < std::min<OPJ_UINT32>(image.numcomps, 4); ++c)
        components.emplace_back(image, image.comps[c], width);
    for (std::uint32_t y = 0; y < height; ++y)
        convertRow(layout, components, y, width, reinterpret_cast<std::uint32_t*>(picture.scanLine(static_cast<int>(y))));
    return DecodeStatus::Ok;
}

DecodeStatus decode(FileBytes file, OPJ_CODEC_FORMAT format, QImage& picture)
{
    Source source{file, 0};
    const std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    const std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_decompress(format));
    if (!stream || !codec)
        return DecodeStatus::Corrupt;
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), file.size());
    opj_stream_set_read_function(stream.get(), readBytes);
    opj_stream_set_skip_function(stream.get(), skipBytes);
    opj_stream_set_seek_function(stream.get(), seekTo);
    opj_set_info_handler(codec.get(), stayQuiet, nullptr);
    opj_set_warning_handler(codec.get(), stayQuiet, nullptr);
    opj_set_error_handler(codec.get(), stayQuiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return DecodeStatus::Corrupt;
    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    const std::unique_ptr<opj_image_t, ImageFree> image(header);
    if (!headerRead || !image)
        return DecodeStatus::Corrupt;
    // Refuse oversized pictures before OpenJPEG allocates their tiles.
    if (image->x1 <= image->x0 || image->y1 <= image->y0
        || !pictureSizeAllowed(image->x1 - image->x0, image->y1 - image->y0) || image->numcomps > 4 * 1024)
        return DecodeStatus::TooLarge;
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return DecodeStatus::Corrupt;
    return toPicture(*image, picture);
}

DecodeStatus readWith(FileBytes file, OPJ_CODEC_FORMAT format, QImage& picture)
{
    picture = QImage();
    const DecodeStatus status = decode(file, format, picture);
    if (status != DecodeStatus::Ok)
        picture = QImage();
    return status;
}

} // namespace

DecodeStatus readJpeg2000CodeStream(FileBytes file, QImage& picture)
{
    static constexpr std::uint8_t kStart[] = {0xFF, 0x4F, 0xFF, 0x51};
    if (file.size() < sizeof kStart || std::memcmp(file.data(), kStart, sizeof kStart) != 0) {
        picture = QImage();
        return DecodeStatus::NotThisFormat;
    }
    return readWith(file, OPJ_CODEC_J2K, picture);
}

DecodeStatus readJp2(FileBytes file, QImage& picture)
{
    static constexpr std::uint8_t kSignatureBox[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (file.size() < sizeof kSignatureBox || std::memcmp(file.data(), kSignatureBox, sizeof kSignatureBox) != 0) {
        picture = QImage();
        return DecodeStatus::NotThisFormat;
    }
    return readWith(file, OPJ_CODEC_JP2, picture);
}

} // namespace imaging
