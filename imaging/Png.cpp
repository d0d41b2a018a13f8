// PNG through libpng 1.6 with a read callback over the file's bytes. libpng
// reports errors by calling back; ours jumps straight back to decode,
// crossing only libpng's C frames and our trivial callbacks.
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/Readers.h"
#include "imaging/WorkingBlocks.h"

#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace imaging {

namespace {

// Ancillary chunks are only skipped over; these bound what libpng keeps of
// them and what it inflates for one of them.
constexpr png_uint_32 kChunkCacheMax = 128;
constexpr png_alloc_size_t kChunkMallocMax = 8 * 1024 * 1024;

// A file this small cannot hold the rows it declares: refuse it before
// allocating the picture.
bool storedDataCouldFit(png_structp png, png_infop info, std::size_t fileSize)
{
    const std::uint64_t bits = std::uint64_t{png_get_image_width(png, info)} * png_get_bit_depth(png, info)
        * png_get_channels(png, info);
    const std::uint64_t storedRowBytes = (bits + 7) / 8 + 1;  // and the filter byte
    return storedRowBytes * png_get_image_height(png, info) <= std::uint64_t{fileSize} * kMostInflatedPerByte;
}

struct Session {
    FileBytes file;
    std::size_t position;
    DecodeStatus failure;
    png_structp png;
    png_infop info;
    ColourProfile profile;
    SampleModel samples;
};

[[noreturn]] void jumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void stayQuiet(png_structp, png_const_charp) {}

png_voidp takeBlock(png_structp, png_alloc_size_t size)
{
    return takeWorkingBlock(size);
}

void returnBlock(png_structp, png_voidp block)
{
    returnWorkingBlock(block);
}

void readBytes(png_structp png, png_bytep out, std::size_t length)
{
    auto* session = static_cast<Session*>(png_get_io_ptr(png));
    if (length > session->file.size() - session->position) {
        session->failure = DecodeStatus::Truncated;
        png_longjmp(png, 1);
    }
    std::memcpy(out, session->file.data() + session->position, length);
    session->position += length;
}

// A gAMA of 1/2.2 with sRGB's primaries (or none) is how many writers say
// "sRGB"; taking them at their word keeps their dark tones where sRGB has
// them.
bool nearlySrgb(double exponent, const RgbChromaticities& space)
{
    const RgbChromaticities srgb{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const auto near = [](Chromaticity a, Chromaticity b) { return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01; };
    return std::abs(exponent - 2.2) < 0.03 && near(space.white, srgb.white) && near(space.red, srgb.red)
        && near(space.green, srgb.green) && near(space.blue, srgb.blue);
}

// iCCP first, then sRGB, then gAMA with cHRM (sRGB's primaries when cHRM is
// missing), as browsers read them.
ColourProfile profileOf(png_structp png, png_infop info)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &icc, &iccSize) != 0)
        return ColourProfile::fromIcc({icc, iccSize});
    if (png_get_valid(png, info, PNG_INFO_sRGB) != 0)
        return ColourProfile::srgb();
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma) == 0 || !(fileGamma > 0))
        return {};
    RgbChromaticities space{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    if (png_get_valid(png, info, PNG_INFO_cHRM) != 0)
        png_get_cHRM(png, info, &space.white.x, &space.white.y, &space.red.x, &space.red.y, &space.green.x,
                     &space.green.y, &space.blue.x, &space.blue.y);
    const double exponent = 1 / fileGamma;
    if (nearlySrgb(exponent, space))
        return ColourProfile::srgb();
    return rgbProfileFromPrimaries(space, {exponent, exponent, exponent});
}

// Grey rows are expanded to equal red, green and blue: a grey ICC profile
// reads one of them, any RGB space built from gAMA reads all three.
SampleModel samplesSeenByProfile(png_structp png, png_infop info)
{
    const bool grey = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0;
    return grey && png_get_valid(png, info, PNG_INFO_iCCP) != 0 ? SampleModel::Grey : SampleModel::Colour;
}

struct RowLayout {
    bool alpha;
    int passes;
};

// Every PNG becomes 8-bit BGRA or BGRX in memory order, as QImage's 32-bit
// formats want on a little-endian machine.
RowLayout requestTransformations(png_structp png, png_infop info)
{
    const int colourType = png_get_color_type(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8)
        png_set_expand(png);
    if (transparentColour)
        png_set_tRNS_to_alpha(png);
    png_set_scale_16(png);
    png_set_bgr(png);
    const bool alpha = transparentColour || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return {alpha, passes};
}

DecodeStatus decode(Session& session, QImage& picture)
{
    session.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, jumpBack, stayQuiet, nullptr, takeBlock,
                                           returnBlock);
    if (!session.png)
        return DecodeStatus::Corrupt;
    session.info = png_create_info_struct(session.png);
    session.failure = DecodeStatus::Corrupt;
    if (!session.info || setjmp(png_jmpbuf(session.png))) {
        png_destroy_read_struct(&session.png, &session.info, nullptr);
        picture = QImage();
        return session.failure;
    }
    png_set_user_limits(session.png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(session.png, kChunkCacheMax);
    png_set_chunk_malloc_max(session.png, kChunkMallocMax);
    png_set_read_fn(session.png, &session, readBytes);
    png_read_info(session.png, session.info);
    session.profile = profileOf(session.png, session.info);
    session.samples = samplesSeenByProfile(session.png, session.info);
    session.failure = DecodeStatus::TooLarge;
    if (!pictureSizeAllowed(png_get_image_width(session.png, session.info), png_get_image_height(session.png, session.info)))
        png_longjmp(session.png, 1);
    if (!storedDataCouldFit(session.png, session.info, session.file.size())) {
        session.failure = DecodeStatus::Truncated;
        png_longjmp(session.png, 1);
    }

    const RowLayout layout = requestTransformations(session.png, session.info);
    const png_uint_32 width = png_get_image_width(session.png, session.info);
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    session.failure = DecodeStatus::TooLarge;
    if (png_get_rowbytes(session.png, session.info) != std::size_t{width} * 4
        || !allocatePicture(width, height, layout.alpha, picture))
        png_longjmp(session.png, 1);
    session.failure = DecodeStatus::Corrupt;
    for (int pass = 0; pass < layout.passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(session.png, picture.scanLine(static_cast<int>(y)), nullptr);
    }
    // The chunks after the image data carry nothing we show.
    png_destroy_read_struct(&session.png, &session.info, nullptr);
    return DecodeStatus::Ok;
}

} // namespace

bool mayBePng(FileBytes head, std::uint64_t)
{
    return head.size() >= 8 && png_sig_cmp(head.data(), 0, 8) == 0;
}

DecodeStatus readPng(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBePng(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    Session session{file, 0, DecodeStatus::Corrupt, nullptr, nullptr, {}, SampleModel::Colour};
    const DecodeStatus status = decode(session, picture);
    if (status == DecodeStatus::Ok)
        convertToDisplay(picture, session.profile, session.samples);
    return status;
}

} // namespace imaging
