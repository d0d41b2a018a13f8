// TIFF through libtiff's client procedures over the file's bytes, first page
// only, converted by libtiff's RGBA interface, which knows every photometric
// and codec combination Debian's libtiff decodes.
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/Orientation.h"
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

// No single buffer libtiff needs for a picture within our pixel limit comes
// near this; hostile strip and tile sizes do.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{512} * 1024 * 1024;

struct Source {
    FileBytes file;
    toff_t position;
};

Source& sourceOf(thandle_t handle)
{
    return *static_cast<Source*>(handle);
}

tmsize_t readBytes(thandle_t handle, void* out, tmsize_t length)
{
    Source& source = sourceOf(handle);
    if (length <= 0 || source.position >= source.file.size())
        return 0;
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), source.file.size() - source.position);
    std::memcpy(out, source.file.data() + source.position, count);
    source.position += count;
    return static_cast<tmsize_t>(count);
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
        base = source.file.size();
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
    return sourceOf(handle).file.size();
}

// The file is already in memory, so libtiff may read strips in place.
int mapWhole(thandle_t handle, void** base, toff_t* size)
{
    Source& source = sourceOf(handle);
    *base = const_cast<std::uint8_t*>(source.file.data());
    *size = source.file.size();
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

TiffHandle open(Source& source)
{
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxSingleAllocation);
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

struct RgbaImage {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaImage()
    {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

DecodeStatus decode(TIFF* tiff, QImage& picture)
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
    if (!TIFFRGBAImageGet(&rgba.image, raster, rgba.image.width, rgba.image.height))
        return DecodeStatus::Corrupt;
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

} // namespace

DecodeStatus readTiff(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!hasTiffSignature(file))
        return DecodeStatus::NotThisFormat;
    Source source{file, 0};
    const TiffHandle tiff = open(source);
    if (!tiff)
        return DecodeStatus::Corrupt;
    const DecodeStatus status = decode(tiff.get(), picture);
    if (status != DecodeStatus::Ok)
        picture = QImage();
    else
        convertToDisplay(picture, profileOf(tiff.get()), samplesOf(tiff.get()));
    return status;
}

} // namespace imaging
