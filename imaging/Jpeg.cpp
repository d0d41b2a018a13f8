// JPEG through libjpeg-turbo's jpeg62 interface. libjpeg reports errors by
// calling back; ours jumps straight back to decodeJpeg, crossing only
// libjpeg's C frames and our trivial callbacks.
#include "imaging/CheckedSize.h"
#include "imaging/ColourConversion.h"
#include "imaging/ExifOrientation.h"
#include "imaging/LibraryMemory.h"
#include "imaging/Orientation.h"
#include "imaging/Readers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include <jpeglib.h>
#include <jerror.h>

namespace imaging {

namespace {

// A progressive file may hold a scan per coefficient band; real ones have a
// dozen or so, and each scan costs a pass over the whole picture.
constexpr int kMaxProgressiveScans = 256;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_source_mgr source;
    // Where the bytes come from: the whole file, or the file streamed a
    // piece at a time into piece.
    FileBytes whole;
    ByteSource* stream;
    std::uint8_t* piece;
    std::uint64_t nextOffset;
    jpeg_progress_mgr progress;
    DecodeStatus failure;
    int orientation;
    // The ICC profile from the APP2 markers, malloc'ed by libjpeg.
    JOCTET* icc;
    unsigned int iccSize;
    SampleModel samples;
};

Session& sessionOf(j_common_ptr info)
{
    // info is the first member of Session.
    return *reinterpret_cast<Session*>(info);
}

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(sessionOf(info).errors.jump, 1);
}

void stayQuiet(j_common_ptr) {}

// libjpeg reports progress through every pass, a row of blocks at a time:
// there a decode asked to stop jumps back like an error.
void limitScans(j_common_ptr info)
{
    Session& session = sessionOf(info);
    if (session.info.input_scan_number > kMaxProgressiveScans || decodeStopRequested()) {
        session.failure = decodeStopRequested() ? DecodeStatus::Stopped : DecodeStatus::Corrupt;
        jumpBack(info);
    }
}

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

// Running out of the file means it is truncated: an end-of-image marker lets
// libjpeg finish with what it has.
boolean fillAtEnd(j_decompress_ptr info)
{
    static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void skipBytes(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *info->src;
    if (static_cast<unsigned long>(count) > source.bytes_in_buffer) {
        fillAtEnd(info);
        return;
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// The next piece of a streamed file; at its end, the end-of-image marker.
boolean fillFromFile(j_decompress_ptr info)
{
    Session& session = sessionOf(reinterpret_cast<j_common_ptr>(info));
    const std::size_t got = session.stream->readAt(session.nextOffset, {session.piece, kStreamPieceBytes});
    if (got == 0)
        return fillAtEnd(info);
    session.nextOffset += got;
    info->src->next_input_byte = session.piece;
    info->src->bytes_in_buffer = got;
    return TRUE;
}

// A skip past the piece in hand moves on in the file without reading what
// it skips.
void skipInFile(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    Session& session = sessionOf(reinterpret_cast<j_common_ptr>(info));
    jpeg_source_mgr& source = *info->src;
    const auto skipped = static_cast<unsigned long>(count);
    if (skipped <= source.bytes_in_buffer) {
        source.next_input_byte += skipped;
        source.bytes_in_buffer -= skipped;
        return;
    }
    session.nextOffset += skipped - source.bytes_in_buffer;
    source.bytes_in_buffer = 0;
}

void attachSource(Session& session)
{
    if (session.stream) {
        session.nextOffset = 0;
        session.source.bytes_in_buffer = 0;
        session.source.fill_input_buffer = fillFromFile;
        session.source.skip_input_data = skipInFile;
    } else {
        session.source.next_input_byte = session.whole.data();
        session.source.bytes_in_buffer = session.whole.size();
        session.source.fill_input_buffer = fillAtEnd;
        session.source.skip_input_data = skipBytes;
    }
    session.source.init_source = startSource;
    session.source.resync_to_restart = jpeg_resync_to_restart;
    session.source.term_source = endSource;
    session.info.src = &session.source;
}

std::uint64_t fileSizeOf(const Session& session)
{
    return session.stream ? session.stream->size() : session.whole.size();
}

// What this picture's coefficients need, as its header lays them out.
long memoryLimit(const jpeg_decompress_struct& info)
{
    std::array<JpegComponentBlocks, MAX_COMPONENTS> components{};
    const auto count = static_cast<std::size_t>(std::clamp(info.num_components, 0, MAX_COMPONENTS));
    for (std::size_t c = 0; c < count; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        components[c] = {component.width_in_blocks, component.height_in_blocks, component.h_samp_factor,
                         component.v_samp_factor};
    }
    return static_cast<long>(std::min<std::uint64_t>(jpegMemoryLimit(std::span(components).first(count)), LONG_MAX));
}

int orientationOf(const jpeg_decompress_struct& info)
{
    // APP1 also carries XMP, which may come first: the first Exif segment counts.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        if (const std::optional<int> orientation = exifOrientation({marker->data, marker->data_length}))
            return *orientation;
    }
    return 1;
}

// Adobe's CMYK files store inverted inks; others store them plainly.
inline std::uint8_t inkToLight(std::uint8_t ink, std::uint8_t black, bool inverted)
{
    const unsigned i = inverted ? ink : 255u - ink;
    const unsigned k = inverted ? black : 255u - black;
    return static_cast<std::uint8_t>((i * k + 127) / 255);
}

// In place: each pixel's four inks become its light.
void inksToRgb32(QImage& picture, bool inverted)
{
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* pixel = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, pixel += 4) {
            const std::uint32_t r = inkToLight(pixel[0], pixel[3], inverted);
            const std::uint32_t g = inkToLight(pixel[1], pixel[3], inverted);
            const std::uint32_t b = inkToLight(pixel[2], pixel[3], inverted);
            const std::uint32_t rgb = 0xFF000000u | (r << 16) | (g << 8) | b;
            std::memcpy(pixel, &rgb, sizeof rgb);
        }
    }
}

// Ink pictures keep their four inks per pixel until the colour conversion.
void readRows(Session& session, QImage& picture)
{
    jpeg_decompress_struct& info = session.info;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
}

// Adobe's applications store inks inverted and say so in their own marker.
SampleModel sampleModelOf(const jpeg_decompress_struct& info, bool inks)
{
    if (inks)
        return info.saw_Adobe_marker ? SampleModel::InvertedCmyk : SampleModel::Cmyk;
    return info.jpeg_color_space == JCS_GRAYSCALE ? SampleModel::Grey : SampleModel::Colour;
}

void readIccProfile(Session& session)
{
    if (!jpeg_read_icc_profile(&session.info, &session.icc, &session.iccSize))
        session.icc = nullptr;
}

// Everything between setjmp and the jump back is C or trivially
// destructible, so the jump skips no destructor.
DecodeStatus decode(Session& session, QImage& picture)
{
    jpeg_decompress_struct& info = session.info;
    info.err = jpeg_std_error(&session.errors.pub);
    session.errors.pub.error_exit = jumpBack;
    session.errors.pub.output_message = stayQuiet;
    session.failure = DecodeStatus::Corrupt;
    if (setjmp(session.errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(session.icc);
        session.icc = nullptr;
        picture = QImage();
        return session.failure;
    }
    jpeg_create_decompress(&info);
    session.progress.progress_monitor = limitScans;
    info.progress = &session.progress;
    attachSource(session);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    session.orientation = orientationOf(info);
    readIccProfile(session);

    const bool inks = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRX;
    session.samples = sampleModelOf(info, inks);
    jpeg_calc_output_dimensions(&info);
    session.failure = DecodeStatus::TooLarge;
    if (!pictureSizeAllowed(info.output_width, info.output_height))
        jumpBack(reinterpret_cast<j_common_ptr>(&info));
    session.failure = DecodeStatus::Truncated;
    if (!dataCanFill(info.output_width, info.output_height, mostMade(fileSizeOf(session), 1, kMostJpegPixelsPerByte)))
        jumpBack(reinterpret_cast<j_common_ptr>(&info));
    session.failure = DecodeStatus::TooLarge;
    if (!allocatePicture(info.output_width, info.output_height, false, picture))
        jumpBack(reinterpret_cast<j_common_ptr>(&info));
    info.mem->max_memory_to_use = memoryLimit(info);
    session.failure = DecodeStatus::Corrupt;
    jpeg_start_decompress(&info);
    readRows(session, picture);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return DecodeStatus::Ok;
}

// Inks without a usable profile get the plain conversion, and count as sRGB.
void convertColours(Session& session, QImage& picture)
{
    ColourProfile profile;
    if (session.icc)
        profile = ColourProfile::fromIcc({session.icc, session.iccSize});
    std::free(session.icc);
    session.icc = nullptr;
    if (!convertToDisplay(picture, profile, session.samples)) {
        inksToRgb32(picture, session.samples == SampleModel::InvertedCmyk);
        convertToDisplay(picture, ColourProfile{});
    }
}

DecodeStatus decodeAndFinish(Session& session, QImage& picture)
{
    const DecodeStatus status = decode(session, picture);
    if (status != DecodeStatus::Ok)
        return status;
    convertColours(session, picture);
    if (!applyOrientation(picture, session.orientation)) {
        picture = QImage();
        return DecodeStatus::TooLarge;
    }
    return DecodeStatus::Ok;
}

} // namespace

bool mayBeJpeg(FileBytes head, std::uint64_t)
{
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

DecodeStatus readJpeg(FileBytes file, QImage& picture)
{
    picture = QImage();
    if (!mayBeJpeg(headOf(file), file.size()))
        return DecodeStatus::NotThisFormat;
    Session session{};
    session.whole = file;
    return decodeAndFinish(session, picture);
}

DecodeStatus streamJpeg(ByteSource& file, QImage& picture)
{
    picture = QImage();
    FileHead head;
    if (!mayBeJpeg(readHead(file, head), file.size()))
        return DecodeStatus::NotThisFormat;
    const auto piece = newStreamPiece();
    if (!piece)
        return DecodeStatus::TooLarge;
    Session session{};
    session.stream = &file;
    session.piece = piece.get();
    return decodeAndFinish(session, picture);
}

} // namespace imaging
