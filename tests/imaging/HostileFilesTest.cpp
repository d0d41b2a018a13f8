// Tiny files that declare huge pictures (data/hostile, made by
// make-hostile-fixtures.py). A reader may allocate only what a file's bytes
// can fill at its format's largest expansion, plus a fixed allowance, so
// none of these may cost more than that, whatever the reader answers. Every
// file declares more than its reader may allocate for it, some by a single
// row, so its declared picture is never allocated.
#include "AllocationMeter.h"
#include "TestPictures.h"

#include "imaging/CheckedSize.h"
#include "imaging/ReaderTable.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The picture a file declares, from its name ("...-<width>x<height>.ext").
std::uint64_t declaredPixels(const QString& path)
{
    static const QRegularExpression size(QStringLiteral("-(\\d+)x(\\d+)\\.[a-z0-9]+$"));
    const QRegularExpressionMatch match = size.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1).toULongLong() * match.captured(2).toULongLong() : 0;
}

TEST(HostileFiles, AllocateNoMoreThanTheirBytesCanFill)
{
    // Every file is a few hundred bytes, so what its data can make is small
    // beside the allowance; the readers' own buffers get a few MiB.
    constexpr std::uint64_t kBound = imaging::kUnbackedPixelAllowance * 4 + (std::uint64_t{4} << 20);
    const QStringList files = testpictures::filesUnder(testpictures::dataPath(QStringLiteral("hostile")));
    ASSERT_GE(files.size(), 16);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const std::vector<std::uint8_t> bytes = testpictures::readBytes(path);
        ASSERT_LT(bytes.size(), 1024u);
        // Four bytes a pixel, as every picture is allocated.
        const std::uint64_t declaredBytes = declaredPixels(path) * 4;
        ASSERT_GT(declaredBytes, 0u) << "the name says what the file declares";
        int tried = 0;
        for (const imaging::ImageReader& reader : imaging::readerTable()) {
            if (!reader.mayTake(imaging::headOf(bytes), bytes.size()))
                continue;
            ++tried;
            QImage picture;
            allocationmeter::start();
            reader.read(bytes, picture);
            const std::uint64_t peak = allocationmeter::stop();
            EXPECT_LE(peak, kBound) << reader.name << ": peak " << (peak >> 20) << " MiB";
            EXPECT_LT(peak, declaredBytes) << reader.name << " allocated the declared picture";
            EXPECT_TRUE(picture.isNull()) << reader.name;
        }
        EXPECT_GT(tried, 0) << "no reader looked at it";
    }
}

// The meter sees what a library allocates.
TEST(HostileFiles, TheMeterSeesAPictureBeingAllocated)
{
    allocationmeter::start();
    {
        const QImage picture(4096, 4096, QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
    }
    EXPECT_GE(allocationmeter::stop(), std::uint64_t{64} << 20);
}

} // namespace
