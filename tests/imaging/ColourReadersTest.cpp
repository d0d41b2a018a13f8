// Each reader finds the profile its format carries and the picture comes out
// in display (here sRGB) colours: the same file without the profile, put
// through Little CMS in the test, is the expectation.
#include "AllocationMeter.h"
#include "ColourTestProfiles.h"
#include "TestPictures.h"

#include "imaging/ColourProfile.h"
#include "imaging/Readers.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using colourtest::expectedColours;
using colourtest::ghostscriptProfile;
using colourtest::largestDifference;

Bytes fixture(const char* name)
{
    return testpictures::readBytes(testpictures::dataPath(QString::fromLatin1(name)));
}

// The result is cut to half its length, but the size field in its header is rewritten to match, so
// a reader that compares only the two sizes takes it. The damage shows once the tags are looked up
// or the profile is opened.
Bytes damagedProfile()
{
    Bytes adobe = ghostscriptProfile("a98.icc");
    adobe.resize(adobe.size() / 2);
    // An ICC profile begins with its own size as four big-endian bytes. Only the low two are
    // filled, so the halved profile has to stay below 65536 bytes.
    adobe[0] = adobe[1] = adobe[2] = adobe[3] = 0;
    adobe[2] = static_cast<std::uint8_t>(adobe.size() >> 8);
    adobe[3] = static_cast<std::uint8_t>(adobe.size());
    return adobe;
}

// A profile whose header names a rendering intent outside the four there
// are (Photoshop's "Dot Gain 20%" does): colour engines choose their own
// intent and convert with it; libpng drops the profile.
Bytes withRenderingIntentOutOfRange(Bytes icc)
{
    // The rendering intent is the big-endian number in header bytes 64 to 67. This makes it
    // 0x01000000, where the valid values are 0 to 3.
    icc[64] = 0x01, icc[65] = icc[66] = icc[67] = 0;
    return icc;
}

// A failed decode is recorded without ending the test, and the caller then goes on to compare
// whatever the reader left in the picture.
QImage decode(imaging::ReadFunction read, const Bytes& file)
{
    QImage picture;
    EXPECT_EQ(read(imaging::FileBytes(file.data(), file.size()), picture), imaging::DecodeStatus::Ok);
    return picture;
}

// The grey samples of a grey picture, through a grey profile, in RGB.
QImage expectedGrey(const QImage& raw, const Bytes& greyProfile)
{
    // RGB888 keeps red, green and blue as consecutive bytes, which is the layout TYPE_RGB_8
    // writes. The transform runs row by row because QImage may pad its scan lines.
    QImage expected(raw.size(), QImage::Format_RGB888);
    const colourtest::TestTransform transform(greyProfile, TYPE_GRAY_8, {}, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC);
    for (int y = 0; y < raw.height(); ++y) {
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(raw.width()));
        // Red stands for the grey sample, since the three channels of a grey picture are equal.
        for (int x = 0; x < raw.width(); ++x)
            grey[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qRed(raw.pixel(x, y)));
        transform.run(grey.data(), expected.scanLine(y), raw.width());
    }
    return expected;
}

// ---- JPEG: the profile in APP2 "ICC_PROFILE" markers after SOI.

Bytes withJpegProfile(Bytes jpeg, const Bytes& icc)
{
    // A marker's 16-bit length reaches 65535 and counts itself (2), the tag (12) and the two
    // numbering bytes, which leaves 65519 for the profile. The count rounds up: 150000 bytes take
    // three chunks, two full ones and a last one of 18962.
    constexpr std::size_t kChunk = 65519;
    const std::size_t count = (icc.size() + kChunk - 1) / kChunk;
    Bytes markers;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = std::min(kChunk, icc.size() - i * kChunk);
        const std::size_t length = 2 + 12 + 2 + size;
        markers.insert(markers.end(), {0xFF, 0xE2, std::uint8_t(length >> 8), std::uint8_t(length)});
        const char tag[] = "ICC_PROFILE";
        // sizeof takes in the terminating zero, which belongs to the twelve-byte tag.
        markers.insert(markers.end(), tag, tag + sizeof tag);
        // Chunks are numbered from 1, and each carries the total, so a reader can put them in
        // order and notice a gap. Both are single bytes, which limits a profile to 255 chunks.
        markers.insert(markers.end(), {std::uint8_t(i + 1), std::uint8_t(count)});
        markers.insert(markers.end(), icc.begin() + static_cast<long>(i * kChunk),
                       icc.begin() + static_cast<long>(i * kChunk + size));
    }
    // The first two bytes are the SOI marker, which has to stay in front.
    jpeg.insert(jpeg.begin() + 2, markers.begin(), markers.end());
    return jpeg;
}

// Four bytes a pixel, with no padding between rows. The inverted flag tells whether an Adobe
// marker was seen; such files store 255 for no ink.
struct RawInks {
    Bytes samples;
    int width = 0;
    int height = 0;
    bool inverted = false;
};

// The inks as stored, straight from libjpeg.
RawInks decodeInks(const Bytes& jpeg)
{
    // The error manager has to be in place before the decompressor is created. The standard one
    // ends the process on a fatal error, so this helper is only for JPEGs that libjpeg can decode.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output space, so the choice is made after it and before
    // decompression starts. For YCCK files this makes libjpeg convert to CMYK; it does not undo
    // the inversion.
    info.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&info);
    RawInks inks;
    inks.width = static_cast<int>(info.output_width);
    inks.height = static_cast<int>(info.output_height);
    inks.inverted = info.saw_Adobe_marker;
    inks.samples.resize(std::size_t{info.output_width} * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        // The row pointer follows output_scanline, which libjpeg advances with each line it
        // delivers; that also ends the loop.
        JSAMPROW row = inks.samples.data() + std::size_t{info.output_scanline} * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return inks;
}

TEST(ColourReaders, JpegRgbProfilesConvert)
{
    const Bytes plain = fixture("library/jpeg_444.jpg");
    const QImage raw = decode(imaging::readJpeg, plain);
    // Three chunks: a profile larger than one marker holds.
    Bytes padded = ghostscriptProfile("a98.icc");
    // The extra zeros lie behind the tags and change no colour. 150000 bytes are more than two
    // chunks hold (131038), so a third is needed, and the size field must be rewritten to cover
    // the padding.
    const std::size_t declared = padded.size() + 150000;
    padded.resize(declared, 0);
    padded[0] = std::uint8_t(declared >> 24), padded[1] = std::uint8_t(declared >> 16);
    padded[2] = std::uint8_t(declared >> 8), padded[3] = std::uint8_t(declared);
    for (const Bytes& icc : {ghostscriptProfile("a98.icc"), colourtest::displayP3(), padded}) {
        const QImage converted = decode(imaging::readJpeg, withJpegProfile(plain, icc));
        // One step of difference allows for rounding. The second check makes sure the profile
        // visibly changes this picture; without it, a profile close to sRGB would let a reader
        // that ignores profiles pass.
        EXPECT_LE(largestDifference(converted, expectedColours(raw, icc)), 1);
        EXPECT_GT(largestDifference(converted, raw), 5);
    }
}

TEST(ColourReaders, JpegGreyProfileConverts)
{
    const Bytes plain = fixture("library/jpeg_grey.jpg");
    const Bytes grey = colourtest::linearGrey();
    const QImage raw = decode(imaging::readJpeg, plain);
    const QImage converted = decode(imaging::readJpeg, withJpegProfile(plain, grey));
    EXPECT_LE(largestDifference(converted, expectedGrey(raw, grey)), 1);
    EXPECT_GT(largestDifference(converted, raw), 20);
}

TEST(ColourReaders, JpegInksGoThroughTheirProfile)
{
    // The inks are read from the tagged file by plain libjpeg and converted here, so the
    // expectation does not depend on the reader's own handling of CMYK.
    const Bytes press = ghostscriptProfile("default_cmyk.icc");
    for (const char* name : {"library/jpeg_cmyk_adobe.jpg", "library/jpeg_ycck_adobe.jpg"}) {
        const Bytes tagged = withJpegProfile(fixture(name), press);
        const RawInks inks = decodeInks(tagged);
        // TYPE_CMYK_8_REV below takes 255 as no ink, which fits only inverted samples. A fixture
        // without the Adobe marker would make the expectation meaningless, so the test stops here.
        ASSERT_TRUE(inks.inverted) << name;
        QImage expected(inks.width, inks.height, QImage::Format_RGB888);
        // The inks are expected in the perceptual intent, unlike the RGB and grey pictures, whose
        // expectations use relative colorimetric.
        const colourtest::TestTransform transform(press, TYPE_CMYK_8_REV, {}, TYPE_RGB_8, INTENT_PERCEPTUAL);
        for (int y = 0; y < inks.height; ++y)
            transform.run(inks.samples.data() + std::size_t(y) * std::size_t(inks.width) * 4, expected.scanLine(y),
                          inks.width);
        const QImage converted = decode(imaging::readJpeg, tagged);
        EXPECT_LE(largestDifference(converted, expected), 1) << name;
        // The untagged file is also turned into RGB, so this shows that the embedded profile was
        // used and not the reader's treatment of CMYK without one.
        EXPECT_GT(largestDifference(converted, decode(imaging::readJpeg, fixture(name))), 10) << name;
    }
}

TEST(ColourReaders, JpegWithDamagedProfileShowsAsSrgb)
{
    for (const char* name : {"library/jpeg_444.jpg", "library/jpeg_cmyk_adobe.jpg"}) {
        const Bytes plain = fixture(name);
        // Equality is exact, with no rounding step allowed: a refused profile must leave the same
        // path as no profile at all.
        EXPECT_EQ(decode(imaging::readJpeg, withJpegProfile(plain, damagedProfile())), decode(imaging::readJpeg, plain))
            << name;
    }
}

// ---- PNG: iCCP, sRGB, cHRM and gAMA chunks after IHDR.

std::uint32_t crc32Of(const Bytes& bytes, std::size_t from)
{
    // The bitwise form of the CRC-32 that PNG uses: start from all ones, take the low bit first,
    // complement at the end. When the low bit is set, 0 - 1 wraps to a mask of all ones and the
    // polynomial is applied; otherwise the mask is 0 and the step only shifts.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(Bytes& out, std::uint32_t value)
{
    out.insert(out.end(), {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)});
}

// The length field counts the data alone, while the CRC covers type and data but not the length.
// That is why the typed part is copied from byte 4 on, before the CRC is appended. A chunk without
// data is 12 bytes long.
Bytes pngChunk(const char* type, const Bytes& data)
{
    Bytes chunk;
    appendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    const Bytes typed(chunk.begin() + 4, chunk.end());
    appendBigEndian(chunk, crc32Of(typed, 0));
    return chunk;
}

// An iCCP chunk holding a profile's zlib stream.
Bytes iccpChunkOfStream(const Bytes& packed)
{
    // An iCCP chunk starts with a profile name closed by a zero byte, followed by the compression
    // method, where 0 means deflate.
    Bytes data{'t', 'e', 's', 't', 0, 0};
    data.insert(data.end(), packed.begin(), packed.end());
    return pngChunk("iCCP", data);
}

Bytes iccpChunk(const Bytes& icc)
{
    const QByteArray packed = qCompress(reinterpret_cast<const uchar*>(icc.data()), static_cast<qsizetype>(icc.size()))
                                  .mid(4);  // Qt's length prefix; the rest is a zlib stream
    return iccpChunkOfStream(Bytes(packed.begin(), packed.end()));
}

// A zlib stream of that many MiB of zeros, a few hundred bytes a MiB.
Bytes packedZeros(int mebibytes)
{
    // The same block of 1 MiB is fed again on each pass, so the stream can stand for far more data
    // than the test ever holds.
    const Bytes zeros(std::size_t{1} << 20);
    Bytes packed;
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::uint8_t out[65536];
    // There is one pass more than there are mebibytes: the last brings no input and asks deflate
    // to finish, which writes out what it still holds and the checksum.
    for (int i = 0; i <= mebibytes; ++i) {
        const bool last = i == mebibytes;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = last ? 0 : static_cast<uInt>(zeros.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room. By then the block of input has been used up.
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.insert(packed.end(), out, out + (sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return packed;
}

Bytes gamaChunk(std::uint32_t fileGamma)
{
    // gAMA holds the encoding exponent times 100000: 100000 is linear light, and 45455 is 1/2.2,
    // which a profile expresses as the decoding exponent 100000 / 45455, about 2.2.
    Bytes data;
    appendBigEndian(data, fileGamma);
    return pngChunk("gAMA", data);
}

Bytes chrmChunk(const colourtest::Primaries& space)
{
    // White comes first, then red, green and blue, each as x and y times 100000. Adding 0.5 rounds
    // instead of cutting off, so 0.3127 becomes 31270.
    Bytes data;
    for (double value : {space.white.x, space.white.y, space.red.x, space.red.y, space.green.x, space.green.y,
                         space.blue.x, space.blue.y})
        appendBigEndian(data, static_cast<std::uint32_t>(value * 100000 + 0.5));
    return pngChunk("cHRM", data);
}

// The PNG without its colour chunks, and with the given ones after IHDR.
Bytes withPngChunks(const Bytes& png, const std::vector<Bytes>& chunks)
{
    // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13 and CRC 4. The new chunks
    // follow directly because colour chunks have to come before the palette and the pixel data.
    Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
    for (const Bytes& chunk : chunks)
        out.insert(out.end(), chunk.begin(), chunk.end());
    for (std::size_t at = 33; at + 12 <= png.size();) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16
            | std::size_t{png[at + 2]} << 8 | png[at + 3];
        const std::string type(png.begin() + static_cast<long>(at + 4), png.begin() + static_cast<long>(at + 8));
        // The stored length leaves out the 12 bytes of length, type and CRC. The walk relies on a
        // well-formed PNG whose chunks end within the file.
        const std::size_t next = at + 12 + length;
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
            out.insert(out.end(), png.begin() + static_cast<long>(at), png.begin() + static_cast<long>(next));
        at = next;
    }
    return out;
}

TEST(ColourReaders, PngColourChunksConvert)
{
    // Stripping the fixture's own colour chunks makes the raw picture the stored samples, and
    // leaves the chunks of each case as the only colour information.
    const Bytes plain = withPngChunks(fixture("library/png_rgba8.png"), {});
    const QImage raw = decode(imaging::readPng, plain);
    const colourtest::Primaries adobe{{0.3127, 0.3290}, {0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        Bytes expectedProfile;  // empty: the samples stay as decoded
    };
    // Where several chunks compete, iCCP and sRGB each beat gAMA. In the iCCP case gAMA comes
    // first in the file, so taking the first chunk found would fail. cHRM alone gives no curve and
    // changes nothing, and a gamma of 1/2.2 with sRGB's primaries counts as sRGB.
    const Case cases[] = {
        {"iCCP Adobe RGB", {iccpChunk(ghostscriptProfile("a98.icc"))}, ghostscriptProfile("a98.icc")},
        {"iCCP Display P3", {iccpChunk(colourtest::displayP3())}, colourtest::displayP3()},
        {"gAMA of linear light", {gamaChunk(100000)}, colourtest::rgbProfile(colourtest::kSrgbPrimaries, 1.0)},
        {"cHRM and gAMA", {chrmChunk(adobe), gamaChunk(45455)}, colourtest::rgbProfile(adobe, 100000.0 / 45455)},
        {"iCCP wins over gAMA", {gamaChunk(100000), iccpChunk(colourtest::displayP3())}, colourtest::displayP3()},
        {"sRGB wins over gAMA", {pngChunk("sRGB", {0}), gamaChunk(100000)}, {}},
        {"gAMA 1/2.2 with sRGB primaries", {chrmChunk(colourtest::kSrgbPrimaries), gamaChunk(45455)}, {}},
        {"cHRM alone", {chrmChunk(adobe)}, {}},
        {"iCCP libpng refuses", {iccpChunk(withRenderingIntentOutOfRange(ghostscriptProfile("a98.icc")))},
         withRenderingIntentOutOfRange(ghostscriptProfile("a98.icc"))},
        {"damaged iCCP", {iccpChunk(damagedProfile())}, {}},
    };
    for (const Case& c : cases) {
        const QImage converted = decode(imaging::readPng, withPngChunks(plain, c.chunks));
        if (c.expectedProfile.empty()) {
            EXPECT_EQ(converted, raw) << c.name;
            continue;
        }
        EXPECT_LE(largestDifference(converted, expectedColours(raw, c.expectedProfile)), 1) << c.name;
        EXPECT_GT(largestDifference(converted, raw), 5) << c.name;
        // The colour comparison skips alpha, so one row is checked here: conversion must not touch
        // transparency.
        for (int x = 0; x < raw.width(); ++x)
            ASSERT_EQ(qAlpha(converted.pixel(x, 7)), qAlpha(raw.pixel(x, 7))) << c.name;
    }
}

// A profile that inflates to hundreds of MiB is given up at the largest
// profile taken: the picture shows untagged, and the decode never holds
// much more than that bound.
TEST(ColourReaders, PngProfileInflatingPastTheBoundIsDroppedAtTheBound)
{
    const Bytes plain = withPngChunks(fixture("library/png_rgba8.png"), {});
    const Bytes bomb = withPngChunks(plain, {iccpChunkOfStream(packedZeros(256))});
    QImage picture;
    // Only the decode under test runs between start and stop. Building the packed stream and
    // decoding the plain picture for comparison stay outside the measured span.
    allocationmeter::start();
    const imaging::DecodeStatus status = imaging::readPng(bomb, picture);
    const std::uint64_t peak = allocationmeter::stop();
    EXPECT_EQ(status, imaging::DecodeStatus::Ok);
    EXPECT_EQ(picture, decode(imaging::readPng, plain));
    EXPECT_LT(peak, 4 * imaging::kMaxProfileBytes) << "peak " << (peak >> 20) << " MiB";
}

TEST(ColourReaders, PngGreyProfileConverts)
{
    const Bytes plain = withPngChunks(fixture("library/png_grey8.png"), {});
    const QImage raw = decode(imaging::readPng, plain);
    // The odd intent in the header does not affect the expectation, because expectedGrey asks for
    // relative colorimetric itself.
    for (const Bytes& grey : {colourtest::linearGrey(), withRenderingIntentOutOfRange(colourtest::linearGrey())}) {
        const QImage converted = decode(imaging::readPng, withPngChunks(plain, {iccpChunk(grey)}));
        EXPECT_LE(largestDifference(converted, expectedGrey(raw, grey)), 1);
        EXPECT_GT(largestDifference(converted, raw), 20);
    }
}

// ---- TIFF: the ICC profile tag, written by libtiff.

Bytes tiffWith(const QImage& rgb, bool grey, const Bytes& icc)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("t.tif")).toLocal8Bit();
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    const int channels = grey ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Eight rows a strip split the 24-row test pictures into three strips, so conversion has to
    // carry across strip borders.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    // TIFFSetField takes variable arguments and cannot convert them, so the count is cast to the
    // 32-bit type this tag expects.
    if (!icc.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc.size()), icc.data());
    for (int y = 0; y < rgb.height(); ++y) {
        Bytes row;
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            if (grey)
                row.push_back(static_cast<std::uint8_t>(qRed(pixel)));
            else
                row.insert(row.end(), {std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))});
        }
        // LZW strips can only be written in sequence, so the rows go in from top to bottom.
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    // Closing writes the pending strip and the directory; before this the file on disk is not
    // complete.
    TIFFClose(tiff);
    return testpictures::readBytes(QString::fromLocal8Bit(path));
}

QImage gradient(int width, int height, bool grey)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Values run from 0 at the left edge to exactly 255 at the right: with width 40, x = 1
            // gives 6 and x = 39 gives 255. Width must be at least 2, and so must height for a
            // colour picture, or the division is by zero.
            const int v = (x * 255) / (width - 1);
            picture.setPixel(x, y, grey ? qRgb(v, v, v) : qRgb(v, (y * 255) / (height - 1), 255 - v));
        }
    return picture;
}

TEST(ColourReaders, TiffIccTagConverts)
{
    const QImage rgb = gradient(40, 24, false);
    const Bytes adobe = ghostscriptProfile("a98.icc");
    const QImage raw = decode(imaging::readTiff, tiffWith(rgb, false, {}));
    // LZW loses nothing, so the untagged file must give back the gradient itself. The expectations
    // below can then start from rgb directly.
    ASSERT_EQ(largestDifference(raw, rgb), 0);
    const QImage converted = decode(imaging::readTiff, tiffWith(rgb, false, adobe));
    EXPECT_LE(largestDifference(converted, expectedColours(rgb, adobe)), 1);
    EXPECT_GT(largestDifference(converted, rgb), 5);
    EXPECT_EQ(decode(imaging::readTiff, tiffWith(rgb, false, damagedProfile())), raw);

    const QImage greyPicture = gradient(40, 24, true);
    const Bytes grey = colourtest::linearGrey();
    const QImage greyConverted = decode(imaging::readTiff, tiffWith(greyPicture, true, grey));
    EXPECT_LE(largestDifference(greyConverted, expectedGrey(greyPicture, grey)), 1);
}

// ---- JP2: a colr box of the ICC method in the header box.

Bytes box(const char* type, const Bytes& body)
{
    Bytes out;
    appendBigEndian(out, static_cast<std::uint32_t>(body.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The top-level boxes are copied; in jp2h every colr box gives way to one
// that carries the profile.
Bytes withJp2Profile(const Bytes& jp2, const Bytes& icc)
{
    Bytes out;
    for (std::size_t at = 0; at + 8 <= jp2.size();) {
        // The length is taken as a plain byte count including the header. Input boxes must
        // therefore state their real size, not the special values 0 (to the end of the file) or 1
        // (a 64-bit length follows).
        const std::size_t length = std::size_t{jp2[at]} << 24 | std::size_t{jp2[at + 1]} << 16
            | std::size_t{jp2[at + 2]} << 8 | jp2[at + 3];
        const std::string type(jp2.begin() + static_cast<long>(at + 4), jp2.begin() + static_cast<long>(at + 8));
        if (type != "jp2h") {
            out.insert(out.end(), jp2.begin() + static_cast<long>(at), jp2.begin() + static_cast<long>(at + length));
            at += length;
            continue;
        }
        // Collects the inner boxes without the outer header. The profile changes the size of jp2h,
        // so its length is written afresh once the contents are known.
        Bytes header;
        for (std::size_t inner = at + 8; inner < at + length;) {
            const std::size_t innerLength = std::size_t{jp2[inner]} << 24 | std::size_t{jp2[inner + 1]} << 16
                | std::size_t{jp2[inner + 2]} << 8 | jp2[inner + 3];
            const std::string innerType(jp2.begin() + static_cast<long>(inner + 4),
                                        jp2.begin() + static_cast<long>(inner + 8));
            if (innerType == "colr") {
                // Method 2 announces an ICC profile; the two zeros after it are the precedence and
                // approximation fields.
                Bytes colr{2, 0, 0};
                colr.insert(colr.end(), icc.begin(), icc.end());
                const Bytes replaced = box("colr", colr);
                header.insert(header.end(), replaced.begin(), replaced.end());
            } else {
                header.insert(header.end(), jp2.begin() + static_cast<long>(inner),
                              jp2.begin() + static_cast<long>(inner + innerLength));
            }
            inner += innerLength;
        }
        const Bytes rebuilt = box("jp2h", header);
        out.insert(out.end(), rebuilt.begin(), rebuilt.end());
        at += length;
    }
    return out;
}

// Whole, and tile by tile.
TEST(ColourReaders, Jp2ColrProfileConverts)
{
    // The tiled file makes sure that conversion reaches each tile and not just a picture decoded
    // in one piece.
    for (const char* name : {"library/jp2_rgb.jp2", "library/jp2_rgb_tiled.jp2"}) {
        SCOPED_TRACE(name);
        const Bytes plain = fixture(name);
        const QImage raw = decode(imaging::readJp2, plain);
        for (const Bytes& icc : {ghostscriptProfile("a98.icc"), colourtest::displayP3()}) {
            const QImage converted = decode(imaging::readJp2, withJp2Profile(plain, icc));
            EXPECT_LE(largestDifference(converted, expectedColours(raw, icc)), 1);
            EXPECT_GT(largestDifference(converted, raw), 5);
        }
        EXPECT_EQ(decode(imaging::readJp2, withJp2Profile(plain, damagedProfile())), raw);
    }
}

// ---- BMP: version 5 headers with an embedded profile or calibrated RGB.

void appendLittle32(Bytes& out, std::uint32_t value)
{
    out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)});
}

// Type 0 makes the endpoints and gamma count, while 'MBED' points to the profile. An empty profile
// is written with offset and size 0.
struct BmpColourSpace {
    std::uint32_t type;             // 'sRGB', 'MBED', or 0 for calibrated RGB
    double endpoints[3][3];         // XYZ of red, green, blue
    double gamma;
    Bytes icc;
};

// A bottom-up 24-bit bitmap; the profile, if any, follows the pixels.
Bytes bmpWith(const QImage& rgb, const BmpColourSpace& space)
{
    // Bitmap rows are padded to a multiple of four bytes: 30 pixels take 90 bytes and are stored
    // as 92.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(rgb.width()) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(rgb.height());
    // The file header is 14 bytes and the version 5 header 124, so the pixels start at byte 138.
    const std::uint32_t pixelOffset = 14 + 124;
    Bytes out{'B', 'M'};
    appendLittle32(out, pixelOffset + pixelBytes + static_cast<std::uint32_t>(space.icc.size()));
    appendLittle32(out, 0);
    appendLittle32(out, pixelOffset);
    appendLittle32(out, 124);
    appendLittle32(out, static_cast<std::uint32_t>(rgb.width()));
    // A positive height marks the rows as stored from the bottom up, which the pixel loop below
    // follows.
    appendLittle32(out, static_cast<std::uint32_t>(rgb.height()));
    out.insert(out.end(), {1, 0, 24, 0});
    // In order: no compression, the pixel size, two resolutions, two palette counts and four
    // channel masks, which stay 0 for plain 24-bit pixels.
    for (std::uint32_t field : {0u, pixelBytes, 2835u, 2835u, 0u, 0u, 0u, 0u, 0u, 0u})
        appendLittle32(out, field);
    appendLittle32(out, space.type);
    // Endpoints are fixed-point numbers with 30 fraction bits, so 0.5 is stored as 536870912. The
    // gammas below have 16 fraction bits, so 2.2 becomes 144179.
    for (const auto& endpoint : space.endpoints)
        for (double value : endpoint)
            appendLittle32(out, static_cast<std::uint32_t>(value * (1u << 30) + 0.5));
    for (int i = 0; i < 3; ++i)
        appendLittle32(out, static_cast<std::uint32_t>(space.gamma * 65536 + 0.5));
    appendLittle32(out, 4);  // perceptual
    // The offset counts from the start of the version 5 header, not of the file, so the 14 bytes
    // of the file header are left out. For 30 by 20 pixels it is 124 + 1840 = 1964, which is byte
    // 1978 of the file.
    appendLittle32(out, space.icc.empty() ? 0 : 124 + pixelBytes);
    appendLittle32(out, static_cast<std::uint32_t>(space.icc.size()));
    appendLittle32(out, 0);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        Bytes row;
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            row.insert(row.end(), {std::uint8_t(qBlue(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qRed(pixel))});
        }
        row.resize(rowBytes, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    out.insert(out.end(), space.icc.begin(), space.icc.end());
    return out;
}

TEST(ColourReaders, BmpColourSpacesConvert)
{
    const QImage rgb = gradient(30, 20, false);
    constexpr std::uint32_t kSrgb = 0x73524742;
    constexpr std::uint32_t kEmbedded = 0x4D424544;
    // Adobe RGB's primaries as XYZ; their sum is D65 white.
    const double adobe[3][3] = {{0.5767, 0.2974, 0.0270}, {0.1856, 0.6273, 0.0707}, {0.1882, 0.0753, 0.9911}};
    // Projects XYZ to chromaticity by dividing by the sum. Red sums to 0.9011, giving x = 0.64 and
    // y = 0.33.
    const auto xyOf = [](const double (&xyz)[3]) {
        const double sum = xyz[0] + xyz[1] + xyz[2];
        return colourtest::Chromaticity{xyz[0] / sum, xyz[1] / sum};
    };
    // Full red, green and blue together make white: the columns add up to 0.9505, 1.0000 and
    // 1.0888, or about x = 0.3127 and y = 0.3290.
    const double white[3] = {adobe[0][0] + adobe[1][0] + adobe[2][0], adobe[0][1] + adobe[1][1] + adobe[2][1],
                             adobe[0][2] + adobe[1][2] + adobe[2][2]};
    const colourtest::Primaries calibrated{xyOf(white), xyOf(adobe[0]), xyOf(adobe[1]), xyOf(adobe[2])};

    const QImage raw = decode(imaging::readBmp, bmpWith(rgb, {kSrgb, {}, 0, {}}));
    // Checks that the bitmap builder and the reader agree on row order, channel order and padding
    // before any colour is converted.
    ASSERT_EQ(largestDifference(raw, rgb), 0);

    const Bytes p3 = colourtest::displayP3();
    const QImage embedded = decode(imaging::readBmp, bmpWith(rgb, {kEmbedded, {}, 0, p3}));
    EXPECT_LE(largestDifference(embedded, expectedColours(rgb, p3)), 1);
    EXPECT_GT(largestDifference(embedded, rgb), 5);

    BmpColourSpace space{0, {}, 2.2, {}};
    std::copy(&adobe[0][0], &adobe[0][0] + 9, &space.endpoints[0][0]);
    const QImage fromEndpoints = decode(imaging::readBmp, bmpWith(rgb, space));
    EXPECT_LE(largestDifference(fromEndpoints, expectedColours(rgb, colourtest::rgbProfile(calibrated, 2.2))), 1);
    EXPECT_GT(largestDifference(fromEndpoints, rgb), 5);

    // Writers that leave the calibration empty, and damaged profiles, show
    // as sRGB.
    EXPECT_EQ(decode(imaging::readBmp, bmpWith(rgb, {0, {}, 0, {}})), raw);
    // The pixels are intact in this case and the next, so the reader must still report success and
    // drop only the profile.
    EXPECT_EQ(decode(imaging::readBmp, bmpWith(rgb, {kEmbedded, {}, 0, damagedProfile()})), raw);
    Bytes pointsPastTheEnd = bmpWith(rgb, {kEmbedded, {}, 0, p3});
    // The profile is the last thing in the file, so cutting 10 bytes leaves the pixels whole while
    // the header's offset and size now reach 10 bytes past the end.
    pointsPastTheEnd.resize(pointsPastTheEnd.size() - 10);
    EXPECT_EQ(decode(imaging::readBmp, pointsPastTheEnd), raw);
}

} // namespace
