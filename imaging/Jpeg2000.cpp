// JPEG 2000 code streams and JP2 files through OpenJPEG, read from memory.
// A tiled stream is decoded tile by tile straight into the picture; any
// other whole, as the library's one image.
#include "imaging/ByteCursor.h"
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/Jpeg2000Pixels.h"
#include "imaging/LargeBuffer.h"
#include "imaging/Readers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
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

// How the code stream's tiles cover the reference grid.
struct TileGrid {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t width = 0;  // of one tile
    std::uint32_t height = 0;
    std::uint32_t across = 0;
    std::uint32_t down = 0;

    std::uint64_t count() const { return std::uint64_t{across} * down; }
};

std::optional<TileGrid> tileGridOf(opj_codec_t* codec)
{
    const std::unique_ptr<opj_codestream_info_v2_t, CodeStreamInfoFree> info(opj_get_cstr_info(codec));
    if (!info || info->tdx == 0 || info->tdy == 0)
        return std::nullopt;
    return TileGrid{info->tx0, info->ty0, info->tdx, info->tdy, info->tw, info->th};
}

// A file too short to hold a header for each declared tile would decode to
// a picture of mostly empty tiles, at the cost of the whole declared size.
bool tilesCouldFit(const TileGrid& grid, std::size_t fileSize)
{
    return grid.count() * kSmallestTilePart <= fileSize;
}

// The part of the image that tile `index` covers.
jpeg2000::GridArea tileArea(const opj_image_t& image, const TileGrid& grid, std::uint64_t index)
{
    const std::uint64_t left = grid.x0 + index % grid.across * grid.width;
    const std::uint64_t top = grid.y0 + index / grid.across * grid.height;
    return {static_cast<std::uint32_t>(std::max<std::uint64_t>(left, image.x0)),
            static_cast<std::uint32_t>(std::max<std::uint64_t>(top, image.y0)),
            static_cast<std::uint32_t>(std::min<std::uint64_t>(left + grid.width, image.x1)),
            static_cast<std::uint32_t>(std::min<std::uint64_t>(top + grid.height, image.y1))};
}

std::uint32_t ceilDiv(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::uint32_t>((std::uint64_t{a} + b - 1) / b);
}

// One component's samples over an area of the reference grid.
std::uint64_t samplesOver(const opj_image_comp_t& component, jpeg2000::GridArea area)
{
    return std::uint64_t{ceilDiv(area.x1, component.dx) - ceilDiv(area.x0, component.dx)}
        * (ceilDiv(area.y1, component.dy) - ceilDiv(area.y0, component.dy));
}

// The most samples of one component a tile can hold.
std::uint64_t mostTileSamples(const opj_image_t& image, const opj_image_comp_t& component, const TileGrid& grid)
{
    const std::uint64_t width = std::min(grid.width, image.x1 - image.x0);
    const std::uint64_t height = std::min(grid.height, image.y1 - image.y0);
    return (width / component.dx + 1) * (height / component.dy + 1);
}

std::uint64_t pictureBytes(const opj_image_t& image)
{
    return std::uint64_t{image.x1 - image.x0} * (image.y1 - image.y0) * 4;
}

// What a tile-by-tile decode holds at once beside the picture: the
// library's 32-bit samples of one tile and our copy of them.
std::uint64_t tileWorkingSet(const opj_image_t& image, const TileGrid& grid)
{
    std::uint64_t bytes = pictureBytes(image);
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        bytes += mostTileSamples(image, component, grid) * (4 + jpeg2000::tileSampleBytes(component));
    }
    return bytes;
}

// What a whole-image decode holds at once: the library's 32-bit samples of
// the whole image beside the picture and, unless the one tile covers the
// image from the origin (the library then hands its samples over as the
// image's), those of a tile too.
std::uint64_t wholeImageWorkingSet(const opj_image_t& image, const TileGrid& grid)
{
    const bool tileBecomesImage = grid.count() == 1 && grid.x0 == 0 && grid.y0 == 0 && image.x0 == 0 && image.y0 == 0
        && image.x1 == grid.width && image.y1 == grid.height;
    std::uint64_t bytes = pictureBytes(image);
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        bytes += std::uint64_t{component.w} * component.h * 4;
        if (!tileBecomesImage)
            bytes += mostTileSamples(image, component, grid) * 4;
    }
    return bytes;
}

// Of the boxes of a JP2 file, or of one box's content, the content of the
// first of the given type.
std::optional<FileBytes> boxContent(FileBytes boxes, const char (&type)[5])
{
    for (std::size_t at = 0; boxes.size() - at >= 8;) {
        ByteCursor c(boxes, at);
        std::uint64_t length = c.u32be();
        c.skip(4);  // the type
        if (length == 1) {  // a 64-bit length follows
            const std::uint64_t high = c.u32be();
            length = high << 32 | c.u32be();
        } else if (length == 0) {  // to the end
            length = boxes.size() - at;
        }
        const std::size_t header = c.position() - at;
        if (c.failed() || length < header || length > boxes.size() - at)
            return std::nullopt;
        if (std::memcmp(boxes.data() + at + 4, type, 4) == 0)
            return boxes.subspan(at + header, static_cast<std::size_t>(length) - header);
        at += static_cast<std::size_t>(length);
    }
    return std::nullopt;
}

// A palette or channel definitions in a JP2 header make the library remap
// the decoded components, which it does only for the whole image.
bool remapsComponents(FileBytes jp2)
{
    const std::optional<FileBytes> header = boxContent(jp2, "jp2h");
    return header && (boxContent(*header, "pclr") || boxContent(*header, "cdef"));
}

// A JP2 file's colour description (its header's first colr box): a
// method, a precedence and an approximation byte, then a colour space by
// number (method 1) or a profile (method 2). The library reads it into the
// image as it decodes the image whole; into the header image it hands over
// before any tile only from version 2.5.1 on.
std::optional<FileBytes> jp2ColourBox(FileBytes jp2)
{
    const std::optional<FileBytes> header = boxContent(jp2, "jp2h");
    const std::optional<FileBytes> colr = header ? boxContent(*header, "colr") : std::nullopt;
    return colr && colr->size() >= 3 ? colr : std::nullopt;
}

OPJ_COLOR_SPACE namedColourSpace(FileBytes colr)
{
    ByteCursor c(colr);
    const std::uint8_t method = c.u8();
    c.skip(2);
    const std::uint32_t space = c.u32be();
    if (method != 1 || c.failed())
        return OPJ_CLRSPC_UNKNOWN;
    switch (space) {
    case 12: return OPJ_CLRSPC_CMYK;
    case 16: return OPJ_CLRSPC_SRGB;
    case 17: return OPJ_CLRSPC_GRAY;
    case 18: return OPJ_CLRSPC_SYCC;
    case 24: return OPJ_CLRSPC_EYCC;
    default: return OPJ_CLRSPC_UNKNOWN;
    }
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

// The image decoded whole by the library, its components then turned into
// the picture.
// The library's one call cannot be stopped part way: a decode asked to stop
// meanwhile ends after it, before the picture is allocated.
DecodeStatus decodeWholeImage(opj_codec_t* codec, opj_stream_t* stream, opj_image_t& image, QImage& picture)
{
    if (!opj_decode(codec, stream, &image) || !opj_end_decompress(codec, stream))
        return DecodeStatus::Corrupt;
    if (decodeStopRequested())
        return DecodeStatus::Stopped;
    jpeg2000::Layout layout = jpeg2000::Layout::Grey;
    if (!jpeg2000::layoutOf(image, layout))
        return DecodeStatus::Unsupported;
    std::vector<jpeg2000::SamplePlane> planes;
    for (OPJ_UINT32 c = 0; c < std::min<OPJ_UINT32>(image.numcomps, 4); ++c) {
        const opj_image_comp_t& component = image.comps[c];
        if (!component.data)
            return DecodeStatus::Corrupt;
        planes.push_back({reinterpret_cast<const std::uint8_t*>(component.data), 4, component.x0, component.y0,
                          component.w, component.h});
    }
    if (!allocatePicture(image.x1 - image.x0, image.y1 - image.y0, jpeg2000::hasAlpha(layout), picture))
        return DecodeStatus::TooLarge;
    jpeg2000::convertArea(image, layout, planes, {image.x0, image.y0, image.x1, image.y1}, picture);
    return DecodeStatus::Ok;
}

// The planes of one tile's samples, as the library lays them out: each
// component's in turn, rows from the top. Empty when they do not fill
// exactly the bytes it reports.
std::vector<jpeg2000::SamplePlane> tilePlanes(const opj_image_t& image, jpeg2000::GridArea area, const std::uint8_t* data,
                                              std::uint64_t dataSize)
{
    std::vector<jpeg2000::SamplePlane> planes;
    std::uint64_t offset = 0;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& component = image.comps[c];
        const int sampleBytes = jpeg2000::tileSampleBytes(component);
        if (c < 4)
            planes.push_back({data + offset, sampleBytes, ceilDiv(area.x0, component.dx), ceilDiv(area.y0, component.dy),
                              ceilDiv(area.x1, component.dx) - ceilDiv(area.x0, component.dx),
                              ceilDiv(area.y1, component.dy) - ceilDiv(area.y0, component.dy)});
        offset += samplesOver(component, area) * static_cast<std::uint64_t>(sampleBytes);
    }
    if (offset != dataSize)
        planes.clear();
    return planes;
}

// Tile after tile, each turned into its part of the picture as soon as it
// is decoded: the library never holds more than one tile's samples. Tiles
// a short stream never reaches stay blank.
DecodeStatus decodeTiles(opj_codec_t* codec, opj_stream_t* stream, const opj_image_t& image, const TileGrid& grid,
                         QImage& picture)
{
    jpeg2000::Layout layout = jpeg2000::Layout::Grey;
    if (!jpeg2000::layoutOf(image, layout))
        return DecodeStatus::Unsupported;
    std::uint64_t mostTileBytes = 0;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c)
        mostTileBytes += mostTileSamples(image, image.comps[c], grid) * jpeg2000::tileSampleBytes(image.comps[c]);
    const LargeBytes tile = allocateLargeBytes(mostTileBytes);
    if (!tile || !allocatePicture(image.x1 - image.x0, image.y1 - image.y0, jpeg2000::hasAlpha(layout), picture))
        return DecodeStatus::TooLarge;
    std::vector<bool> decoded(grid.count());
    for (;;) {
        if (decodeStopRequested())
            return DecodeStatus::Stopped;
        OPJ_UINT32 index = 0;
        OPJ_UINT32 dataSize = 0;
        OPJ_INT32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        OPJ_UINT32 components = 0;
        OPJ_BOOL more = OPJ_FALSE;
        if (!opj_read_tile_header(codec, stream, &index, &dataSize, &x0, &y0, &x1, &y1, &components, &more))
            return DecodeStatus::Corrupt;
        if (!more)
            break;
        const jpeg2000::GridArea area = index < grid.count() ? tileArea(image, grid, index) : jpeg2000::GridArea{};
        if (index >= grid.count() || components != image.numcomps || dataSize > mostTileBytes
            || area.x0 != static_cast<std::uint32_t>(x0) || area.y0 != static_cast<std::uint32_t>(y0)
            || area.x1 != static_cast<std::uint32_t>(x1) || area.y1 != static_cast<std::uint32_t>(y1))
            return DecodeStatus::Corrupt;
        const std::vector<jpeg2000::SamplePlane> planes = tilePlanes(image, area, tile.get(), dataSize);
        if (planes.empty())
            return DecodeStatus::Corrupt;
        // A tile cut short may leave lower resolutions only, in fewer bytes.
        std::memset(tile.get(), 0, dataSize);
        if (!opj_decode_tile_data(codec, index, tile.get(), dataSize, stream))
            return DecodeStatus::Corrupt;
        jpeg2000::convertArea(image, layout, planes, area, picture);
        decoded[index] = true;
    }
    if (!opj_end_decompress(codec, stream))
        return DecodeStatus::Corrupt;
    for (std::uint64_t index = 0; index < grid.count(); ++index) {
        if (!decoded[index])
            jpeg2000::blankArea(image, tileArea(image, grid, index), picture);
    }
    return DecodeStatus::Ok;
}

// A JP2 colr box of the ICC methods; OpenJPEG leaves its other colour
// descriptions with a length of zero.
ColourProfile profileOf(const opj_image_t& image, const std::optional<FileBytes>& colr)
{
    if (image.icc_profile_buf && image.icc_profile_len > 0)
        return ColourProfile::fromIcc({image.icc_profile_buf, image.icc_profile_len});
    if (colr && (*colr)[0] == 2)
        return ColourProfile::fromIcc(colr->subspan(3));
    return {};
}

struct Decoder {
    std::unique_ptr<opj_stream_t, StreamFree> stream;
    std::unique_ptr<opj_codec_t, CodecFree> codec;
};

// A quiet decoder of the format over the source; without a stream or codec
// when the library cannot set one up.
Decoder openDecoder(Source& source, OPJ_CODEC_FORMAT format)
{
    Decoder decoder{std::unique_ptr<opj_stream_t, StreamFree>(opj_stream_create(kStreamChunk, OPJ_TRUE)),
                    std::unique_ptr<opj_codec_t, CodecFree>(opj_create_decompress(format))};
    if (!decoder.stream || !decoder.codec)
        return {};
    opj_stream_t* stream = decoder.stream.get();
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, source.file.size());
    opj_stream_set_read_function(stream, readBytes);
    opj_stream_set_skip_function(stream, skipBytes);
    opj_stream_set_seek_function(stream, seekTo);
    opj_codec_t* codec = decoder.codec.get();
    opj_set_info_handler(codec, stayQuiet, nullptr);
    opj_set_warning_handler(codec, stayQuiet, nullptr);
    opj_set_error_handler(codec, stayQuiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec, &parameters))
        return {};
    // Code blocks decode independently: one worker per core. A library built
    // without threads refuses, and decodes on this thread alone.
    opj_codec_set_threads(codec, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return decoder;
}

DecodeStatus decode(FileBytes file, OPJ_CODEC_FORMAT format, QImage& picture)
{
    Source source{file, 0};
    const Decoder decoder = openDecoder(source, format);
    if (!decoder.codec)
        return DecodeStatus::Corrupt;
    opj_stream_t* const stream = decoder.stream.get();
    opj_codec_t* const codec = decoder.codec.get();
    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream, codec, &header);
    const std::unique_ptr<opj_image_t, ImageFree> image(header);
    if (!headerRead || !image)
        return DecodeStatus::Corrupt;
    // Refuse oversized pictures before OpenJPEG allocates their tiles.
    if (image->x1 <= image->x0 || image->y1 <= image->y0
        || !pictureSizeAllowed(image->x1 - image->x0, image->y1 - image->y0) || image->numcomps > 4 * 1024)
        return DecodeStatus::TooLarge;
    const std::optional<TileGrid> grid = tileGridOf(codec);
    if (!grid || !tilesCouldFit(*grid, file.size()))
        return DecodeStatus::Truncated;
    const bool byTiles = grid->count() > 1 && !(format == OPJ_CODEC_JP2 && remapsComponents(file));
    if (!workingSetAllowed(byTiles ? tileWorkingSet(*image, *grid) : wholeImageWorkingSet(*image, *grid)))
        return DecodeStatus::TooLarge;
    const std::optional<FileBytes> colr = format == OPJ_CODEC_JP2 ? jp2ColourBox(file) : std::nullopt;
    if (colr && (image->color_space == OPJ_CLRSPC_UNKNOWN || image->color_space == OPJ_CLRSPC_UNSPECIFIED))
        image->color_space = namedColourSpace(*colr);
    if (decodeStopRequested())
        return DecodeStatus::Stopped;
    const DecodeStatus status = byTiles ? decodeTiles(codec, stream, *image, *grid, picture)
                                        : decodeWholeImage(codec, stream, *image, picture);
    if (status == DecodeStatus::Ok)
        convertToDisplay(picture, profileOf(*image, colr), image->numcomps <= 2 ? SampleModel::Grey : SampleModel::Colour);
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
