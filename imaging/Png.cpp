// PNG through libpng 1.6, fed the whole file at once, or a large file piece
// by piece, through its progressive reader, which hands over each row as
// soon as its data has arrived: a file cut short still shows every row it
// holds. libpng reports errors by calling back; ours jumps straight back to
// decode, crossing only libpng's C frames, our callbacks, which keep all
// their state in the session, and the feed, which holds nothing to destroy.
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/Readers.h"
#include "imaging/WorkingBlocks.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace imaging {

namespace {

// Ancillary chunks are only skipped over; these bound what libpng keeps of
// them and what it inflates for one of them.
constexpr png_uint_32 kChunkCacheMax = 128;
constexpr png_alloc_size_t kChunkMallocMax = 8 * 1024 * 1024;

// The type of IDAT chunks, as libpng names a chunk's type.
constexpr png_uint_32 kImageDataChunk = 'I' << 24 | 'D' << 16 | 'A' << 8 | 'T';

// A file this small cannot hold the rows it declares: refuse it before
// allocating the picture.
bool storedDataCouldFit(png_structp png, png_infop info, std::uint64_t fileSize)
{
    const std::uint64_t bits = std::uint64_t{png_get_image_width(png, info)} * png_get_bit_depth(png, info)
        * png_get_channels(png, info);
    const std::uint64_t storedRowBytes = (bits + 7) / 8 + 1;  // and the filter byte
    return storedRowBytes * png_get_image_height(png, info) <= fileSize * kMostInflatedPerByte;
}

struct Session {
    Session(std::uint64_t size, QImage& out) : fileSize(size), picture(out) {}

    std::uint64_t fileSize;
    QImage& picture;
    DecodeStatus failure = DecodeStatus::Corrupt;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::optional<std::vector<std::uint8_t>> embeddedProfile;  // an iCCP chunk's profile, inflated
    ColourProfile profile;
    SampleModel samples = SampleModel::Colour;
    bool alpha = false;
    png_uint_32 rowsReached = 0;  // rows from the top that hold something
    bool ended = false;
};

[[noreturn]] void jumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void stayQuiet(png_structp, png_const_charp) {}

// Between rows and between pieces of the file: a decode asked to stop jumps
// back like an error, and decode frees what libpng holds.
void stopIfAsked(Session& session)
{
    if (!decodeStopRequested())
        return;
    session.failure = DecodeStatus::Stopped;
    png_longjmp(session.png, 1);
}

png_voidp takeBlock(png_structp, png_alloc_size_t size)
{
    return takeWorkingBlock(size);
}

void returnBlock(png_structp, png_voidp block)
{
    returnWorkingBlock(block);
}

// The zlib stream of an iCCP chunk, inflated; nothing when it is damaged or
// inflates past the largest profile we take.
std::optional<std::vector<std::uint8_t>> inflateProfile(FileBytes packed)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::vector<std::uint8_t> profile;
    std::uint8_t block[16384];
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK && profile.size() <= kMaxProfileBytes) {
        stream.next_out = block;
        stream.avail_out = sizeof block;
        result = inflate(&stream, Z_NO_FLUSH);
        profile.insert(profile.end(), block, block + (sizeof block - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || profile.size() > kMaxProfileBytes)
        return std::nullopt;
    return profile;
}

// libpng checks an embedded profile's header and drops the chunk over
// fields no colour engine reads (a rendering intent out of range, say),
// where the same profile in a JPEG or TIFF converts. So the chunk comes
// here unread, and our own profile rules judge it like any other.
int takeProfileChunk(png_structp png, png_unknown_chunkp chunk)
{
    auto* session = static_cast<Session*>(png_get_user_chunk_ptr(png));
    if (std::memcmp(chunk->name, "iCCP", 4) != 0 || session->embeddedProfile || chunk->size < 3)
        return 1;
    // A name of 1 to 79 bytes and its terminator, the compression method
    // (0, deflate), then the profile's zlib stream.
    const FileBytes data(chunk->data, chunk->size);
    const auto nameEnd = std::find(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 80), 0);
    const std::size_t nameLength = static_cast<std::size_t>(nameEnd - data.begin());
    if (nameLength == 0 || nameLength + 2 > data.size() || data[nameLength + 1] != 0)
        return 1;
    try {
        session->embeddedProfile = inflateProfile(data.subspan(nameLength + 2));
    } catch (const std::bad_alloc&) {
        session->embeddedProfile.reset();
    }
    return 1;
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
ColourProfile profileOf(const Session& session)
{
    if (session.embeddedProfile)
        return ColourProfile::fromIcc(*session.embeddedProfile);
    if (png_get_valid(session.png, session.info, PNG_INFO_sRGB) != 0)
        return ColourProfile::srgb();
    double fileGamma = 0;
    if (png_get_gAMA(session.png, session.info, &fileGamma) == 0 || !(fileGamma > 0))
        return {};
    RgbChromaticities space{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    if (png_get_valid(session.png, session.info, PNG_INFO_cHRM) != 0)
        png_get_cHRM(session.png, session.info, &space.white.x, &space.white.y, &space.red.x, &space.red.y,
                     &space.green.x, &space.green.y, &space.blue.x, &space.blue.y);
    const double exponent = 1 / fileGamma;
    if (nearlySrgb(exponent, space))
        return ColourProfile::srgb();
    return rgbProfileFromPrimaries(space, {exponent, exponent, exponent});
}

// Grey rows are expanded to equal red, green and blue: a grey ICC profile
// reads one of them, any RGB space built from gAMA reads all three.
SampleModel samplesSeenByProfile(const Session& session)
{
    const bool grey = (png_get_color_type(session.png, session.info) & PNG_COLOR_MASK_COLOR) == 0;
    return grey && session.embeddedProfile ? SampleModel::Grey : SampleModel::Colour;
}

// Every PNG becomes 8-bit BGRA or BGRX in memory order, as QImage's 32-bit
// formats want on a little-endian machine. Answers whether it has alpha.
bool requestTransformations(png_structp png, png_infop info)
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
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return alpha;
}

// After the header and the chunks before the image data: checks the size,
// sets up the rows and allocates the picture.
void onHeader(png_structp png, png_infop info)
{
    auto* session = static_cast<Session*>(png_get_progressive_ptr(png));
    session->profile = profileOf(*session);
    session->samples = samplesSeenByProfile(*session);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    session->failure = DecodeStatus::TooLarge;
    if (!pictureSizeAllowed(width, height))
        png_longjmp(png, 1);
    session->failure = DecodeStatus::Truncated;
    if (!storedDataCouldFit(png, info, session->fileSize))
        png_longjmp(png, 1);
    session->alpha = requestTransformations(png, info);
    session->failure = DecodeStatus::TooLarge;
    if (png_get_rowbytes(png, info) != std::size_t{width} * 4
        || !allocatePicture(width, height, session->alpha, session->picture))
        png_longjmp(png, 1);
    session->failure = DecodeStatus::Corrupt;
}

// A plain picture's rows come once each, top to bottom. An interlaced
// one's come once per pass, each pass drawn over the picture in blocks that
// later passes refine, as browsers show them while they load; rows a pass
// leaves alone come as null.
void onRow(png_structp png, png_bytep row, png_uint_32 y, int)
{
    auto* session = static_cast<Session*>(png_get_progressive_ptr(png));
    stopIfAsked(*session);
    if (!row)
        return;
    png_progressive_combine_row(png, session->picture.scanLine(static_cast<int>(y)), row);
    session->rowsReached = std::max(session->rowsReached, y + 1);
}

void onEnd(png_structp png, png_infop)
{
    static_cast<Session*>(png_get_progressive_ptr(png))->ended = true;
}

// The rows a picture cut short never reached: black, or clear where the
// picture has alpha.
void blankRowsFrom(QImage& picture, int first, bool alpha)
{
    const QRgb blank = alpha ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0);
    for (int y = first; y < picture.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), picture.width(), blank);
}

// A picture whose image data stopped short, at the file's end or at a
// chunk that should have come after it, shows the rows that came, the rest
// blank, like any reader's.
DecodeStatus finishCutShort(Session& session)
{
    if (session.rowsReached == 0) {
        session.picture = QImage();
        return DecodeStatus::Truncated;
    }
    blankRowsFrom(session.picture, static_cast<int>(session.rowsReached), session.alpha);
    return DecodeStatus::Ok;
}

// How the file reaches libpng, which only reads the bytes it is given.
struct Feed {
    FileBytes whole;
    ByteSource* stream = nullptr;
    std::uint8_t* piece = nullptr;
};

// A streamed file goes piece by piece until the picture has ended or the
// file has.
void feedFile(Session& session, const Feed& feed)
{
    if (!feed.stream) {
        png_process_data(session.png, session.info, const_cast<png_bytep>(feed.whole.data()), feed.whole.size());
        return;
    }
    std::uint64_t offset = 0;
    while (!session.ended) {
        stopIfAsked(session);
        const std::size_t got = feed.stream->readAt(offset, {feed.piece, kStreamPieceBytes});
        if (got == 0)
            return;
        png_process_data(session.png, session.info, feed.piece, got);
        offset += got;
    }
}

DecodeStatus decode(Session& session, const Feed& feed)
{
    session.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &session, jumpBack, stayQuiet, nullptr, takeBlock,
                                           returnBlock);
    if (!session.png)
        return DecodeStatus::Corrupt;
    session.info = png_create_info_struct(session.png);
    if (!session.info || setjmp(png_jmpbuf(session.png))) {
        // Damage in the image data itself refuses the picture; past it (a
        // broken chunk after the rows), the rows stand.
        const bool pastImageData = session.info && png_get_io_chunk_type(session.png) != kImageDataChunk;
        png_destroy_read_struct(&session.png, &session.info, nullptr);
        if (session.failure == DecodeStatus::Corrupt && pastImageData && session.rowsReached > 0)
            return finishCutShort(session);
        session.picture = QImage();
        return session.failure;
    }
    png_set_user_limits(session.png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(session.png, kChunkCacheMax);
    png_set_chunk_malloc_max(session.png, kChunkMallocMax);
    static constexpr png_byte kProfileChunk[] = {'i', 'C', 'C', 'P', 0};
    png_set_keep_unknown_chunks(session.png, PNG_HANDLE_CHUNK_NEVER, kProfileChunk, 1);
    png_set_read_user_chunk_fn(session.png, &session, takeProfileChunk);
    png_set_progressive_read_fn(session.png, &session, onHeader, onRow, onEnd);
    feedFile(session, feed);
    png_destroy_read_struct(&session.png, &session.info, nullptr);
    return session.ended ? DecodeStatus::Ok : finishCutShort(session);
}

DecodeStatus decodeAndConvert(Session& session, const Feed& feed)
{
    const DecodeStatus status = decode(session, feed);
    if (status == DecodeStatus::Ok)
        convertToDisplay(session.picture, session.profile, session.samples);
    return status;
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
    Session session{file.size(), picture};
    return decodeAndConvert(session, Feed{file});
}

DecodeStatus streamPng(ByteSource& file, QImage& picture)
{
    picture = QImage();
    FileHead head;
    if (!mayBePng(readHead(file, head), file.size()))
        return DecodeStatus::NotThisFormat;
    const auto piece = newStreamPiece();
    if (!piece)
        return DecodeStatus::TooLarge;
    Session session{file.size(), picture};
    return decodeAndConvert(session, Feed{{}, &file, piece.get()});
}

} // namespace imaging
