// Every reader stops when its decode is asked to: at its first row, strip,
// tile or piece of the file once asked, it frees what it allocated, says
// Stopped and delivers nothing. Read whole, the flag is up from the start;
// streamed, it goes up as the reader reads past the file's head.
#include "AllocationMeter.h"
#include "MemorySource.h"
#include "TestPictures.h"

#include "imaging/DecodeStop.h"
#include "imaging/PictureDecode.h"
#include "imaging/ReaderTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file in memory that raises the stop flag as it hands over its first
// bytes after the head, which every streaming reader reads first.
class StoppingSource : public MemorySource {
public:
    StoppingSource(Bytes bytes, imaging::StopFlag& stop) : MemorySource(std::move(bytes)), m_stop(stop) {}
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override
    {
        if (m_headRead)
            m_stop = true;
        m_headRead = true;
        return MemorySource::readAt(offset, out);
    }

private:
    imaging::StopFlag& m_stop;
    bool m_headRead = false;
};

// The reader of the table that decodes the file, or none.
const imaging::ImageReader* readerOf(const Bytes& bytes, QImage& picture)
{
    for (const imaging::ImageReader& reader : imaging::readerTable()) {
        if (reader.read(imaging::FileBytes(bytes.data(), bytes.size()), picture) == imaging::DecodeStatus::Ok)
            return &reader;
    }
    return nullptr;
}

struct Measured {
    imaging::DecodeStatus status;
    bool delivered;
    std::uint64_t peak;
    std::int64_t held;
};

template <typename Decode>
Measured measured(Decode decode)
{
    QImage picture;
    allocationmeter::start();
    const imaging::DecodeStatus status = decode(picture);
    const bool delivered = !picture.isNull();
    picture = QImage();
    const std::uint64_t peak = allocationmeter::stop();
    return {status, delivered, peak, allocationmeter::held()};
}

// The library's working blocks, kept per thread for the next decode, are
// the only memory a decode may leave behind; a warm decode beforehand has
// them in place, so this is room for rounding only.
constexpr std::int64_t kLeftBehind = 4096;

bool isJpeg2000(const imaging::ImageReader& reader)
{
    return std::string(reader.name).starts_with("J") && std::string(reader.name) != "JPEG";
}

TEST(StoppedDecode, EveryReaderStopsWhenAskedAndFreesWhatItAllocated)
{
    std::set<std::string> stoppedReaders;
    std::set<std::string> streamedReaders;
    for (const QString& fixture : testpictures::fixtureFiles()) {
        const Bytes bytes = testpictures::readBytes(fixture);
        QImage whole;
        const imaging::ImageReader* reader = readerOf(bytes, whole);
        if (!reader)
            continue;
        SCOPED_TRACE(fixture.toStdString() + " " + reader->name);
        const std::uint64_t pictureBytes = static_cast<std::uint64_t>(whole.sizeInBytes());
        whole = QImage();

        imaging::StopFlag stop{true};
        const imaging::DecodeStopScope scope(stop);
        const Measured read = measured([&](QImage& picture) {
            return reader->read(imaging::FileBytes(bytes.data(), bytes.size()), picture);
        });
        EXPECT_EQ(read.status, imaging::DecodeStatus::Stopped);
        EXPECT_FALSE(read.delivered);
        EXPECT_LE(read.held, kLeftBehind);
        // It stopped inside the decode, with its picture allocated; JPEG
        // 2000 stops before the library's decode, which allocates it.
        if (!isJpeg2000(*reader))
            EXPECT_GE(read.peak, pictureBytes);
        stoppedReaders.insert(reader->name);

        if (reader->stream) {
            stop = false;
            StoppingSource source(bytes, stop);
            const Measured streamed = measured([&](QImage& picture) { return reader->stream(source, picture); });
            EXPECT_TRUE(stop);
            EXPECT_EQ(streamed.status, imaging::DecodeStatus::Stopped);
            EXPECT_FALSE(streamed.delivered);
            EXPECT_LE(streamed.held, kLeftBehind);
            streamedReaders.insert(reader->name);
        }
    }
    std::set<std::string> allReaders;
    for (const imaging::ImageReader& reader : imaging::readerTable())
        allReaders.insert(reader.name);
    EXPECT_EQ(stoppedReaders, allReaders);
    EXPECT_EQ(streamedReaders, (std::set<std::string>{"JPEG", "PNG", "TIFF"}));
}

// A stopped decode tries no other reader and delivers nothing; without a
// stop, or outside a scope, the same file decodes.
TEST(StoppedDecode, ADecodeOfAFileAskedToStopDeliversNothing)
{
    const QString path = testpictures::dataPath(QStringLiteral("library/png_rgb8.png"));
    imaging::StopFlag stop{false};
    {
        const imaging::DecodeStopScope scope(stop);
        EXPECT_FALSE(imaging::decodePictureFile(path).pixels.isNull());
        stop = true;
        EXPECT_TRUE(imaging::decodePictureFile(path).pixels.isNull());
    }
    EXPECT_FALSE(imaging::decodeStopRequested());
    EXPECT_FALSE(imaging::decodePictureFile(path).pixels.isNull());
}

} // namespace
