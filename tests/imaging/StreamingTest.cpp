// Large JPEG, PNG and TIFF files go to their library piece by piece: what a
// reader makes of a file streamed is what it makes of the same bytes whole,
// also for a file cut short, one that shrinks or grows while it is read, and
// on both sides of the size from which files are streamed.
#include "AllocationMeter.h"
#include "MemorySource.h"
#include "TestPictures.h"

#include "imaging/CxImage.h"
#include "imaging/PictureDecode.h"
#include "imaging/PictureFile.h"
#include "imaging/ReaderTable.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// What a decode came to: the status and the pixels.
struct Outcome {
    imaging::DecodeStatus status;
    QImage picture;
};

::testing::AssertionResult sameOutcome(const Outcome& streamed, const Outcome& whole)
{
    if (streamed.status != whole.status)
        return ::testing::AssertionFailure() << "status " << static_cast<int>(streamed.status) << " streamed, "
                                             << static_cast<int>(whole.status) << " whole";
    if (streamed.picture != whole.picture)
        return ::testing::AssertionFailure() << "the pixels differ";
    return ::testing::AssertionSuccess();
}

Outcome readWhole(const imaging::ImageReader& reader, const Bytes& bytes)
{
    Outcome outcome;
    outcome.status = reader.read(imaging::FileBytes(bytes.data(), bytes.size()), outcome.picture);
    return outcome;
}

Outcome readStreamed(const imaging::ImageReader& reader, imaging::ByteSource& source)
{
    Outcome outcome;
    outcome.status = reader.stream(source, outcome.picture);
    return outcome;
}

std::vector<imaging::ImageReader> streamingReaders()
{
    std::vector<imaging::ImageReader> readers;
    for (const imaging::ImageReader& reader : imaging::readerTable()) {
        if (reader.stream)
            readers.push_back(reader);
    }
    return readers;
}

TEST(Streaming, JpegPngAndTiffStreamThroughTheTable)
{
    std::vector<std::string> names;
    for (const imaging::ImageReader& reader : streamingReaders())
        names.emplace_back(reader.name);
    EXPECT_EQ(names, (std::vector<std::string>{"JPEG", "PNG", "TIFF"}));
}

// Every fixture, good and hostile, through each streaming reader, read from
// its file with pread; and every fixture cut short at many points.
TEST(Streaming, EveryFixtureStreamedDecodesAsWhole)
{
    for (const QString& fixture : testpictures::fixtureFiles()) {
        const Bytes bytes = testpictures::readBytes(fixture);
        for (const imaging::ImageReader& reader : streamingReaders()) {
            SCOPED_TRACE(fixture.toStdString() + " " + reader.name);
            imaging::PictureFile file;
            ASSERT_TRUE(file.open(fixture) || bytes.empty());
            if (!bytes.empty()) {
                ASSERT_TRUE(sameOutcome(readStreamed(reader, file), readWhole(reader, bytes)));
            }
            for (std::size_t size = 0; size < bytes.size(); size += size < 1024 ? 13 : 97) {
                const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
                MemorySource source(cut);
                ASSERT_TRUE(sameOutcome(readStreamed(reader, source), readWhole(reader, cut))) << "cut at " << size;
            }
        }
    }
}

// Pixels no codec predicts well, so the files run to several pieces.
QImage noisyPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::uint32_t state = 2024;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>(state >> 25);
            picture.setPixel(x, y, qRgb((x + noise) % 256, (y * 3 + noise) % 256, (x ^ y ^ noise) % 256));
        }
    }
    return picture;
}

Bytes encodedByQt(const QImage& picture, const char* format)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format, 100));
    return {encoded.begin(), encoded.end()};
}

// Uncompressed 8-bit RGB in strips of 16 rows, written by libtiff.
Bytes encodedTiff(const QImage& picture, const QString& scratch)
{
    const QByteArray path = QFile::encodeName(scratch);
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    EXPECT_NE(tiff, nullptr);
    if (!tiff)
        return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()) * 3);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            row[std::size_t(x) * 3] = static_cast<std::uint8_t>(qRed(pixel));
            row[std::size_t(x) * 3 + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            row[std::size_t(x) * 3 + 2] = static_cast<std::uint8_t>(qBlue(pixel));
        }
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    return testpictures::readBytes(scratch);
}

// A JPEG with application segments up front that libjpeg skips without
// reading, one of them across the border between two pieces. They are full
// of end-of-image markers, so a skip that lands amiss ends the picture.
Bytes withSkippedSegments(const Bytes& jpeg)
{
    Bytes padded(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < 8; ++i) {
        padded.insert(padded.end(), {0xFF, 0xE3, 0xFF, 0xFF});
        for (int j = 0; j < 65533; ++j)
            padded.push_back(j % 2 == 0 ? 0xFF : 0xD9);
    }
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    return padded;
}

struct LargeFile {
    imaging::ImageReader reader;
    Bytes bytes;
};

// One file per streaming reader, each several pieces long.
std::vector<LargeFile> largeFiles(const QTemporaryDir& dir)
{
    const QImage picture = noisyPicture(700, 600);
    std::vector<LargeFile> files;
    for (const imaging::ImageReader& reader : streamingReaders()) {
        const std::string name = reader.name;
        Bytes bytes = name == "TIFF"   ? encodedTiff(picture, dir.filePath(QStringLiteral("scratch.tif")))
                    : name == "JPEG" ? withSkippedSegments(encodedByQt(picture, "JPEG"))
                                     : encodedByQt(picture, "PNG");
        EXPECT_GT(bytes.size(), 3 * imaging::kStreamPieceBytes) << name;
        files.push_back({reader, std::move(bytes)});
    }
    return files;
}

bool writeFile(const QString& path, const Bytes& bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()))
        == static_cast<qint64>(bytes.size());
}

// The real file, read with pread, changed by change once the reader has
// made its second read: the head, then the first piece of the decode.
class FileChangedWhileRead : public imaging::ByteSource {
public:
    FileChangedWhileRead(imaging::PictureFile& file, std::function<void()> change)
        : m_file(file), m_change(std::move(change))
    {
    }
    std::uint64_t size() const override { return m_file.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (++m_reads == 3)
            m_change();
        return m_file.readAt(offset, out);
    }

private:
    imaging::PictureFile& m_file;
    std::function<void()> m_change;
    int m_reads = 0;
};

// A file that shrinks while it is read gives fewer bytes, never a signal; one
// that grows (still being copied in, say) is read as large as it was when
// opened. Either way the reader sees the first half of the file.
TEST(Streaming, FileShrinkingOrGrowingWhileStreamedReadsAsItsFirstHalf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("changing"));
    const QByteArray native = QFile::encodeName(path);
    for (const LargeFile& large : largeFiles(dir)) {
        const Bytes& bytes = large.bytes;
        const Bytes half(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
        const Outcome expected = readWhole(large.reader, half);
        ASSERT_NE(expected.status, imaging::DecodeStatus::NotThisFormat);
        for (const bool shrinks : {true, false}) {
            SCOPED_TRACE(std::string(large.reader.name) + (shrinks ? " shrinking" : " growing"));
            ASSERT_TRUE(writeFile(path, shrinks ? bytes : half));
            imaging::PictureFile file;
            ASSERT_TRUE(file.open(path));
            FileChangedWhileRead source(file, [&] {
                if (shrinks)
                    ASSERT_EQ(::truncate(native.constData(), static_cast<off_t>(half.size())), 0);
                else
                    ASSERT_TRUE(writeFile(path, bytes));
            });
            EXPECT_TRUE(sameOutcome(readStreamed(large.reader, source), expected));
        }
    }
}

// The same picture in a file just under the size from which files stream
// and, padded at its end, in one over it: the same pixels, and the larger
// file is never held whole.
TEST(Streaming, SameTheSizeFromWhichFilesStreamOnEitherSide)
{
    QTemporaryDir dir;
    for (const LargeFile& large : largeFiles(dir)) {
        SCOPED_TRACE(large.reader.name);
        const QString under = dir.filePath(QStringLiteral("under"));
        const QString over = dir.filePath(QStringLiteral("over"));
        Bytes padded = large.bytes;
        padded.resize(imaging::kStreamFilesAbove);
        ASSERT_TRUE(writeFile(under, padded));
        ASSERT_TRUE(writeFile(over, large.bytes));
        // Sparse: the padding costs no disk.
        ASSERT_TRUE(QFile::resize(over, static_cast<qint64>(imaging::kStreamFilesAbove + 1)));

        CxImage whole;
        ASSERT_TRUE(whole.Load(under));
        CxImage streamed;
        allocationmeter::start();
        ASSERT_TRUE(streamed.Load(over));
        const std::uint64_t peak = allocationmeter::stop();
        EXPECT_EQ(streamed.pixels(), whole.pixels());
        EXPECT_EQ(streamed.formatName(), std::string(large.reader.name));
        const auto pictureBytes = static_cast<std::uint64_t>(streamed.pixels().sizeInBytes());
        EXPECT_LT(peak, pictureBytes + (std::uint64_t{4} << 20)) << "the file was held whole";
    }
}

} // namespace
