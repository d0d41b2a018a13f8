// TIFF through libtiff's client procedures over the file's bytes, or over
// the file itself when it is streamed, first page only. 8-bit chunky RGB,
// what scanners and editors write most, is decoded straight into the
// picture; every other layout is converted by libtiff's RGBA interface,
// which knows every photometric and codec combination Debian's libtiff
// decodes.
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/LargeBuffer.h"
#include "imaging/LibraryMemory.h"
#include "imaging/Orientation.h"
#include "imaging/PixelRows.h"
#include "imaging/Readers.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include <tiffio.h>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "libtiff's RGBA words are read as RGBA8888 bytes");

namespace imaging {

namespace {

// Enough to read any file's directories; decoding a picture whose strips or
// tiles need more reopens the file with what they need.
constexpr std::uint64_t kDirectoryAllocationLimit = std::uint64_t{256} << 20;

// The whole file in memory, or a large file read as libtiff asks for it.
struct Source {
    FileBytes whole;
    ByteSource* stream;
    toff_t position;

    std::uint64_t size() const { return stream ? stream->size() : whole.size(); }
};

Source& sourceOf(thandle_t handle)
{
    return *static_cast<Source*>(handle);
}

tmsize_t readBytes(thandle_t handle, void* out, tmsize_t length)
{
    Source& source = sourceOf(handle);
    if (length <= 0 || source.position >= source.size())
        return 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), source.size() - source.position);
    std::size_t got = count;
    if (source.stream)
        got = source.stream->readAt(source.position, {static_cast<std::uint8_t*>(out), count});
    else
        std::memcpy(out, source.whole.data() + source.position, count);
    source.position += got;
    return static_cast<tmsize_t>(got);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence)
{
    Source& source = sourceOf(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source.position;
    else if (whence == SEEK_END)
        base = source.size();
    toff_t target = 0;
    if (__builtin_add_overflow(base, offset, &target))
        return static_cast<toff_t>(-1);
    source.position = target;
    return target;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t sizeOf(thandle_t handle)
{
    return sourceOf(handle).size();
}

// A file already in memory lets libtiff read strips in place; a streamed one
// is read strip by strip.
int mapWhole(thandle_t handle, void** base, toff_t* size)
{
    Source& source = sourceOf(handle);
    if (source.stream)
        return 0;
    *base = const_cast<std::uint8_t*>(source.whole.data());
    *size = source.whole.size();
    return 1;
}

void unmapNothing(thandle_t, void*, toff_t) {}

int stayQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

TiffHandle open(Source& source, std::uint64_t singleAllocationLimit)
{
    source.position = 0;
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(singleAllocationLimit));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), stayQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), stayQuiet, nullptr);
    return TiffHandle(TIFFClientOpenExt("picture", "r", &source, readBytes, refuseWrite, seekTo, closeNothing, sizeOf,
                                        mapWhole, unmapNothing, options.get()));
}

bool hasTiffSignature(FileBytes file)
{
    static constexpr std::uint8_t kLittle[] = {'I', 'I', 42, 0};
    static constexpr std::uint8_t kBig[] = {'M', 'M', 0, 42};
    static constexpr std::uint8_t kBigLittle[] = {'I', 'I', 43, 0};
    static constexpr std::uint8_t kBigBig[] = {'M', 'M', 0, 43};
    if (file.size() < 8)
        return false;
    for (const auto* signature : {kLittle, kBig, kBigLittle, kBigBig}) {
        if (std::memcmp(file.data(), signature, 4) == 0)
            return true;
    }
    return false;
}

struct StoredData {
    std::uint64_t total = 0;   // all strips or tiles, at most the file
    std::uint64_t largest = 0; // the largest one
};

StoredData storedData(TIFF* tiff, std::uint64_t fileSize)
{
    StoredData stored;
    const std::uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    for (std::uint32_t i = 0; i < count && stored.total < fileSize; ++i) {
        const std::uint64_t bytes = std::min(TIFFGetStrileByteCount(tiff, i), fileSize);
        stored.total = std::min(stored.total + bytes, fileSize);
        stored.largest = std::max(stored.largest, bytes);
    }
    return stored;
}

std::uint16_t compressionOf(TIFF* tiff)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return compression;
}

// A compression libtiff has no decoder for fails only at the first strip, so
// it is refused before the picture is allocated.
bool codecBuiltIn(TIFF* tiff)
{
    return TIFFIsCODECConfigured(compressionOf(tiff)) != 0;
}

// The most pixels stored data of this many bytes can make in the picture's
// compression, or UINT64_MAX for a compression with no known bound.
std::uint64_t mostPixels(TIFF* tiff, std::uint64_t storedBytes, std::uint64_t width)
{
    std::uint16_t bitsPerSample = 1, samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    const std::uint64_t bitsPerPixel = std::max<std::uint64_t>(1, std::uint64_t{bitsPerSample} * samplesPerPixel);
    const auto pixelsOfBytes = [&](std::uint64_t bytes) { return mostMade(bytes, bitsPerPixel, 8); };
    switch (compressionOf(tiff)) {
    case COMPRESSION_NONE:
        return pixelsOfBytes(storedBytes);
    case COMPRESSION_PACKBITS: // two bytes make at most 128
        return pixelsOfBytes(mostMade(storedBytes, 2, 128));
    case COMPRESSION_LZW: // codes of at least 9 bits
        return pixelsOfBytes(mostLzwSymbols(mostMade(storedBytes * 8, 9, 1)));
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        return pixelsOfBytes(mostMade(storedBytes, 1, kMostInflatedPerByte));
    case COMPRESSION_JPEG:
        return mostMade(storedBytes, 1, kMostJpegPixelsPerByte);
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_CCITTRLEW: // a row takes at least one bit
        return mostMade(storedBytes * 8, 1, width);
    default:
        return UINT64_MAX;
    }
}

// The largest single buffer libtiff needs for this picture.
std::uint64_t neededSingleAllocation(TIFF* tiff, const StoredData& stored)
{
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planarConfig);
    const std::uint64_t unit = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    const std::uint64_t planes = planarConfig == PLANARCONFIG_SEPARATE ? 4 : 1;
    return tiffSingleAllocationLimit(unit > UINT64_MAX / planes ? UINT64_MAX : unit * planes, stored.largest);
}

struct RgbaImage {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaImage()
    {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

// A tile larger than the picture would only cost memory; such files go the
// RGBA interface's way.
bool tilesFitPicture(TIFF* tiff)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    return tileWidth > 0 && tileHeight > 0 && tileWidth <= std::uint64_t{width} + 15
        && tileHeight <= std::uint64_t{height} + 15;
}

// The layouts decoded without the RGBA interface: three 8-bit samples per
// pixel, interleaved, through a codec that gives back exactly those bytes.
bool isChunkyRgb8(TIFF* tiff)
{
    std::uint16_t bits = 0;
    std::uint16_t samples = 0;
    std::uint16_t planar = 0;
    std::uint16_t photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    const std::uint16_t compression = compressionOf(tiff);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    const bool plainCodec = compression == COMPRESSION_NONE || compression == COMPRESSION_LZW
        || compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE
        || compression == COMPRESSION_PACKBITS;
    return bits == 8 && samples == 3 && planar == PLANARCONFIG_CONTIG && photometric == PHOTOMETRIC_RGB && plainCodec
        && (!TIFFIsTiled(tiff) || tilesFitPicture(tiff));
}

// An uncompressed strip that lies whole inside the file in memory, with its
// bits in the usual order, is already the stored rows: nothing needs to copy
// it. (Streamed, libtiff reads such a strip straight into the picture.)
const std::uint8_t* storedStripInFile(TIFF* tiff, std::uint32_t strip, std::size_t size)
{
    std::uint16_t fillOrder = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_FILLORDER, &fillOrder);
    const Source& source = sourceOf(TIFFClientdata(tiff));
    if (source.stream || compressionOf(tiff) != COMPRESSION_NONE || fillOrder != FILLORDER_MSB2LSB
        || strip >= TIFFNumberOfStrips(tiff))
        return nullptr;
    const FileBytes file = source.whole;
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, strip);
    if (TIFFGetStrileByteCount(tiff, strip) < size || offset > file.size() || file.size() - offset < size)
        return nullptr;
    return file.data() + offset;
}

// Each strip is widened straight from the file when it is stored plainly;
// otherwise it is decoded into the tail of the picture rows it covers, which
// hold a third more than the strip, and widened in place from the front: a
// pixel's four bytes never reach a source byte not yet read.
DecodeStatus readRgbStrips(TIFF* tiff, std::uint32_t width, std::uint32_t height, QImage& picture)
{
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    if (rowsPerStrip == 0 || rowsPerStrip > height)
        rowsPerStrip = height;
    const std::size_t rowBytes = std::size_t{width} * 3;
    for (std::uint32_t top = 0; top < height; top += rowsPerStrip) {
        if (decodeStopRequested())
            return DecodeStatus::Stopped;
        const std::uint32_t rows = std::min(rowsPerStrip, height - top);
        const std::size_t pixels = std::size_t{rows} * width;
        std::uint8_t* rowsStart = picture.scanLine(static_cast<int>(top));
        const std::uint32_t strip = TIFFComputeStrip(tiff, top, 0);
        if (const std::uint8_t* inFile = storedStripInFile(tiff, strip, rows * rowBytes)) {
            rgbRow(inFile, reinterpret_cast<QRgb*>(rowsStart), pixels);
            continue;
        }
        std::uint8_t* stored = rowsStart + pixels;
        const tmsize_t wanted = static_cast<tmsize_t>(rows * rowBytes);
        const tmsize_t got = TIFFReadEncodedStrip(tiff, strip, stored, wanted);
        if (got < 0)
            return DecodeStatus::Corrupt;
        std::memset(stored + got, 0, static_cast<std::size_t>(wanted - got));
        rgbRow(stored, reinterpret_cast<QRgb*>(rowsStart), pixels);
    }
    return DecodeStatus::Ok;
}

// Tiles go through one tile-sized buffer; the right and bottom tiles are cut
// to the picture.
DecodeStatus readRgbTiles(TIFF* tiff, std::uint32_t width, std::uint32_t height, QImage& picture)
{
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const std::size_t tileRowBytes = std::size_t{tileWidth} * 3;
    const std::size_t tileBytes = tileRowBytes * tileHeight;
    const LargeBytes tile = allocateLargeBytes(tileBytes);
    if (!tile)
        return DecodeStatus::TooLarge;
    for (std::uint32_t top = 0; top < height; top += tileHeight) {
        for (std::uint32_t left = 0; left < width; left += tileWidth) {
            if (decodeStopRequested())
                return DecodeStatus::Stopped;
            const tmsize_t got = TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, 0), tile.get(),
                                                     static_cast<tmsize_t>(tileBytes));
            if (got < 0)
                return DecodeStatus::Corrupt;
            std::memset(tile.get() + got, 0, tileBytes - static_cast<std::size_t>(got));
            const std::uint32_t columns = std::min(tileWidth, width - left);
            const std::uint32_t rows = std::min(tileHeight, height - top);
            for (std::uint32_t y = 0; y < rows; ++y) {
                auto* out = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(top + y))) + left;
                rgbRow(tile.get() + y * tileRowBytes, out, columns);
            }
        }
    }
    return DecodeStatus::Ok;
}

DecodeStatus decodeChunkyRgb(TIFF* tiff, QImage& picture)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (!allocatePicture(width, height, false, picture))
        return DecodeStatus::TooLarge;
    // Strips are widened in place over whole rows, which must follow each other.
    if (picture.bytesPerLine() != qsizetype{width} * 4)
        return DecodeStatus::TooLarge;
    const DecodeStatus status = TIFFIsTiled(tiff) ? readRgbTiles(tiff, width, height, picture)
                                                  : readRgbStrips(tiff, width, height, picture);
    if (status != DecodeStatus::Ok)
        return status;
    return applyOrientation(picture, orientation) ? DecodeStatus::Ok : DecodeStatus::TooLarge;
}

// The rows libtiff's RGBA interface converts in one call: whole strips or
// rows of tiles, so that none is decoded twice, and enough of them that the
// calls cost nothing beside the work.
std::uint32_t rgbaBandRows(TIFF* tiff, std::uint32_t height)
{
    constexpr std::uint32_t kLeastBandRows = 64;
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    if (unit == 0 || unit >= height)
        return height;
    return std::min(height, (kLeastBandRows + unit - 1) / unit * unit);
}

// Band by band, so that a decode asked to stop stops between them.
bool getRgbaBands(TIFFRGBAImage& image, std::uint32_t* raster, std::uint32_t bandRows)
{
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    for (std::uint32_t top = 0; top < height; top += bandRows) {
        if (decodeStopRequested())
            return false;
        image.row_offset = static_cast<int>(top);
        if (!TIFFRGBAImageGet(&image, raster + std::size_t{top} * width, width, std::min(bandRows, height - top)))
            return false;
    }
    return true;
}

DecodeStatus decodeThroughRgba(TIFF* tiff, QImage& picture)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        return DecodeStatus::Unsupported;
    RgbaImage rgba;
    rgba.begun = TIFFRGBAImageBegin(&rgba.image, tiff, 1, message) != 0;
    if (!rgba.begun)
        return DecodeStatus::Corrupt;
    // libtiff writes the rows in stored order; the orientation is applied
    // afterwards, whole, including the turns libtiff's own flips cannot do.
    const int orientation = rgba.image.orientation;
    rgba.image.orientation = ORIENTATION_TOPLEFT;
    rgba.image.req_orientation = ORIENTATION_TOPLEFT;
    const QImage::Format format = rgba.image.alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888;
    if (!allocatePicture(rgba.image.width, rgba.image.height, format, picture))
        return DecodeStatus::TooLarge;
    auto* raster = reinterpret_cast<std::uint32_t*>(picture.bits());
    if (!getRgbaBands(rgba.image, raster, rgbaBandRows(tiff, rgba.image.height)))
        return decodeStopRequested() ? DecodeStatus::Stopped : DecodeStatus::Corrupt;
    return applyOrientation(picture, orientation) ? DecodeStatus::Ok : DecodeStatus::TooLarge;
}

ColourProfile profileOf(TIFF* tiff)
{
    std::uint32_t size = 0;
    const void* icc = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &icc) || !icc)
        return {};
    return ColourProfile::fromIcc({static_cast<const std::uint8_t*>(icc), size});
}

// A grey profile describes stored grey where black is zero; the decoded
// picture holds that grey in all three colours.
SampleModel samplesOf(TIFF* tiff)
{
    std::uint16_t photometric = 0;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    return photometric == PHOTOMETRIC_MINISBLACK ? SampleModel::Grey : SampleModel::Colour;
}

DecodeStatus decode(Source& source, QImage& picture)
{
    TiffHandle tiff = open(source, kDirectoryAllocationLimit);
    if (!tiff)
        return DecodeStatus::Corrupt;
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    if (!pictureSizeAllowed(width, height))
        return DecodeStatus::TooLarge;
    if (!codecBuiltIn(tiff.get()))
        return DecodeStatus::Unsupported;
    const StoredData stored = storedData(tiff.get(), source.size());
    if (!dataCanFill(width, height, mostPixels(tiff.get(), stored.total, width)))
        return DecodeStatus::Truncated;
    if (const std::uint64_t needed = neededSingleAllocation(tiff.get(), stored); needed > kDirectoryAllocationLimit) {
        tiff = open(source, std::min<std::uint64_t>(needed, INT64_MAX));
        if (!tiff)
            return DecodeStatus::Corrupt;
    }
    const DecodeStatus status = isChunkyRgb8(tiff.get()) ? decodeChunkyRgb(tiff.get(), picture)
                                                         : decodeThroughRgba(tiff.get(), picture);
    if (status != DecodeStatus::Ok)
        picture = QImage();
    else
        convertToDisplay(picture, profileOf(tiff.get()), samplesOf(tiff.get()));
    return status;
}

} // namespace

bool mayBeTiff(FileBytes head, std::uint64_t)
{
    return hasTiffSignature(head);
}

DecodeStatus readTiff(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBeTiff(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    Source source{file, nullptr, 0};
    return decode(source, picture);
}

DecodeStatus streamTiff(ByteSource& file, QImage& picture)
{
    picture = QImage();
    FileHead head;
    if (!mayBeTiff(readHead(file, head), file.size()))
        return DecodeStatus::NotThisFormat;
    Source source{{}, &file, 0};
    return decode(source, picture);
}

} // namespace imaging
