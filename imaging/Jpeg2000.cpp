// JPEG 2000 code streams and JP2 files through OpenJPEG, read from memory.
// Components become grey, grey with alpha, RGB or RGBA, with sYCC and CMYK
// turned into sRGB, and every sample rounded to 8 bits.
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/LargeBuffer.h"
#include "imaging/Readers.h"
#include "imaging/RowBands.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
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

// The stream's buffer only carries headers: a tile's data larger than it is
// read straight into the library's own buffer. Kept small, it comes from the
// heap's reused memory rather than fresh pages.
constexpr OPJ_SIZE_T kStreamChunk = 64 * 1024;

// Every tile of a complete code stream starts with a tile-part header of at
// least this many bytes (SOT and SOD markers).
constexpr std::uint64_t kSmallestTilePart = 14;

struct CodeStreamInfoFree {
    void operator()(opj_codestream_info_v2_t* info) const { opj_destroy_cstr_info(&info); }
};

// A file too short to hold a header for each declared tile would decode to
// a picture of mostly empty tiles, at the cost of the whole declared size.
bool tilesCouldFit(opj_codec_t* codec, std::size_t fileSize)
{
    const std::unique_ptr<opj_codestream_info_v2_t, CodeStreamInfoFree> info(opj_get_cstr_info(codec));
    return info && std::uint64_t{info->tw} * info->th * kSmallestTilePart <= fileSize;
}

struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One component's samples scaled to 8 bits, one output row at a time, with
// subsampled components stretched to the picture's size.
class ComponentRow {
public:
    ComponentRow(const opj_image_t& image, const opj_image_comp_t& component, std::uint32_t width)
        : m_component(component), m_imageHeight(image.y1 - image.y0), m_row(width)
    {
        const std::uint32_t imageWidth = image.x1 - image.x0;
        m_stretched = component.w != width;
        if (m_stretched) {
            m_columns.resize(width);
            for (std::uint32_t x = 0; x < width; ++x)
                m_columns[x] = static_cast<std::uint32_t>(std::uint64_t{x} * component.w / imageWidth);
        }
        m_offset = component.sgnd ? std::int64_t{1} << (component.prec - 1) : 0;
        m_maximum = (std::int64_t{1} << component.prec) - 1;
        if (component.prec <= 16) {
            m_table.resize(static_cast<std::size_t>(m_maximum) + 1);
            for (std::int64_t v = 0; v <= m_maximum; ++v)
                m_table[static_cast<std::size_t>(v)] = scale(v);
        }
    }

    // The component's row for output row y, as 8-bit values.
    const std::uint8_t* row(std::uint32_t y)
    {
        const std::uint32_t sourceRow = static_cast<std::uint32_t>(std::uint64_t{y} * m_component.h / m_imageHeight);
        const std::int32_t* samples = m_component.data + std::size_t{sourceRow} * m_component.w;
        const std::size_t width = m_row.size();
        if (m_stretched) {
            for (std::size_t x = 0; x < width; ++x)
                m_row[x] = toByte(samples[m_columns[x]]);
        } else {
            for (std::size_t x = 0; x < width; ++x)
                m_row[x] = toByte(samples[x]);
        }
        return m_row.data();
    }

private:
    std::uint8_t scale(std::int64_t value) const
    {
        return static_cast<std::uint8_t>((value * 255 + m_maximum / 2) / m_maximum);
    }
    std::uint8_t toByte(std::int32_t sample) const
    {
        const std::int64_t value = std::clamp<std::int64_t>(std::int64_t{sample} + m_offset, 0, m_maximum);
        return m_table.empty() ? scale(value) : m_table[static_cast<std::size_t>(value)];
    }

    const opj_image_comp_t& m_component;
    std::uint32_t m_imageHeight;
    std::vector<std::uint8_t> m_row;
    std::vector<std::uint32_t> m_columns;
    std::vector<std::uint8_t> m_table;
    bool m_stretched = false;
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

void convertRow(Layout layout, std::vector<ComponentRow>& components, std::uint32_t y, std::uint32_t width,
                std::uint32_t* out)
{
    const std::uint8_t* c[4] = {};
    for (std::size_t i = 0; i < components.size(); ++i)
        c[i] = components[i].row(y);
    const auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; };
    switch (layout) {
    case Layout::Grey:
        for (std::uint32_t x = 0; x < width; ++x)
            out[x] = 0xFF000000u | 0x010101u * c[0][x];
        break;
    case Layout::GreyAlpha:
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

// Rows first to first + rows - 1 of the picture; each band of rows has its
// own row buffers, so bands convert side by side.
void convertRows(Layout layout, const opj_image_t& image, int first, int rows, std::uint8_t* bits, qsizetype stride)
{
    const std::uint32_t width = image.x1 - image.x0;
    std::vector<ComponentRow> components;
    for (OPJ_UINT32 c = 0; c < std::min<OPJ_UINT32>(image.numcomps, 4); ++c)
        components.emplace_back(image, image.comps[c], width);
    for (int y = first; y < first + rows; ++y)
        convertRow(layout, components, static_cast<std::uint32_t>(y), width,
                   reinterpret_cast<std::uint32_t*>(bits + y * stride));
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
    std::uint8_t* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    forEachRowBand(picture.width(), picture.height(),
                   [&](int first, int rows) { convertRows(layout, image, first, rows, bits, stride); });
    return DecodeStatus::Ok;
}

// A JP2 colr box of the ICC methods; OpenJPEG leaves its other colour
// descriptions with a length of zero.
ColourProfile profileOf(const opj_image_t& image)
{
    if (!image.icc_profile_buf || image.icc_profile_len == 0)
        return {};
    return ColourProfile::fromIcc({image.icc_profile_buf, image.icc_profile_len});
}

DecodeStatus decode(FileBytes file, OPJ_CODEC_FORMAT format, QImage& picture)
{
    Source source{file, 0};
    const std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(kStreamChunk, OPJ_TRUE));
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
    // Code blocks decode independently: one worker per core. A library built
    // without threads refuses, and decodes on this thread alone.
    opj_codec_set_threads(codec.get(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    const std::unique_ptr<opj_image_t, ImageFree> image(header);
    if (!headerRead || !image)
        return DecodeStatus::Corrupt;
    // Refuse oversized pictures before OpenJPEG allocates their tiles.
    if (image->x1 <= image->x0 || image->y1 <= image->y0
        || !pictureSizeAllowed(image->x1 - image->x0, image->y1 - image->y0) || image->numcomps > 4 * 1024)
        return DecodeStatus::TooLarge;
    if (!tilesCouldFit(codec.get(), file.size()))
        return DecodeStatus::Truncated;
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return DecodeStatus::Corrupt;
    const DecodeStatus status = toPicture(*image, picture);
    if (status == DecodeStatus::Ok)
        convertToDisplay(picture, profileOf(*image), image->numcomps <= 2 ? SampleModel::Grey : SampleModel::Colour);
    return status;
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

bool mayBeJpeg2000CodeStream(FileBytes head, std::uint64_t)
{
    static constexpr std::uint8_t kStart[] = {0xFF, 0x4F, 0xFF, 0x51};
    return head.size() >= sizeof kStart && std::memcmp(head.data(), kStart, sizeof kStart) == 0;
}

DecodeStatus readJpeg2000CodeStream(FileBytes file, QImage& picture)
{
    if (!mayBeJpeg2000CodeStream(headOf(file), file.size())) {
        picture = QImage();
        return DecodeStatus::NotThisFormat;
    }
    return readWith(file, OPJ_CODEC_J2K, picture);
}

bool mayBeJp2(FileBytes head, std::uint64_t)
{
    static constexpr std::uint8_t kSignatureBox[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    return head.size() >= sizeof kSignatureBox && std::memcmp(head.data(), kSignatureBox, sizeof kSignatureBox) == 0;
}

DecodeStatus readJp2(FileBytes file, QImage& picture)
{
    if (!mayBeJp2(headOf(file), file.size())) {
        picture = QImage();
        return DecodeStatus::NotThisFormat;
    }
    return readWith(file, OPJ_CODEC_JP2, picture);
}

} // namespace imaging

// OpenJPEG allocates every component's samples (the tiles it decodes into and
// the picture it hands back) through this pair, calling it through its symbol
// table, so these definitions take the library's place. The samples are 4
// bytes each, written once by the decoding threads, and every fresh page
// costs a fault; on huge pages one fault maps 2 MiB. Both sides are the C
// library's allocator, as the library's own pair is on this system (aligned
// to 16 bytes and more), so memory passed between them either way is freed
// correctly.
extern "C" {

void* OPJ_CALLCONV opj_image_data_alloc(OPJ_SIZE_T size)
{
    return imaging::allocateLargeBuffer(size);
}

void OPJ_CALLCONV opj_image_data_free(void* ptr)
{
    imaging::freeLargeBuffer(ptr);
}

} // extern "C"
