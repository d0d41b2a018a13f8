// The reader table's order, and files that more than one reader could take.
#include "TestPictures.h"

#include "imaging/CxImage.h"
#include "imaging/ReaderTable.h"
#include "imaging/Readers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DetectionOrder, ReadersAreTriedInTheFixedOrder)
{
    const QStringList order = {"BMP", "JPEG", "GIF", "PNG", "TIFF", "Targa", "PCX", "JPEG 2000 code stream",
                               "PNM", "Sun raster", "JP2", "PGX"};
    QStringList present;
    for (const imaging::ImageReader& reader : imaging::readerTable())
        present << QString::fromLatin1(reader.name);
    EXPECT_EQ(present, order);
}

// Targa has no signature: files of every format after it, as the manifests
// name them, must fall through its header checks and its look at the head.
TEST(DetectionOrder, LaterFormatsFallThroughTarga)
{
    const QStringList later = {"PCX", "JPEG 2000 code stream", "PNM", "Sun raster", "JP2", "PGX"};
    QStringList formatsChecked;
    for (const testpictures::ManifestEntry& entry : testpictures::manifestEntries()) {
        if (!later.contains(entry.format))
            continue;
        const std::vector<std::uint8_t> bytes = testpictures::readBytes(testpictures::dataPath(entry.fixture));
        ASSERT_FALSE(bytes.empty()) << entry.fixture.toStdString();
        EXPECT_FALSE(imaging::mayBeTarga(imaging::headOf(bytes), bytes.size())) << entry.fixture.toStdString();
        QImage picture;
        EXPECT_NE(imaging::readTarga(bytes, picture), imaging::DecodeStatus::Ok) << entry.fixture.toStdString();
        formatsChecked << entry.format;
    }
    formatsChecked.removeDuplicates();
    formatsChecked.sort();
    QStringList expected = later;
    expected.sort();
    EXPECT_EQ(formatsChecked, expected);
}

// Every reader starts from the first byte: a JPEG with a PNG's bytes after
// its end is taken by the JPEG reader, the earlier of the two.
TEST(DetectionOrder, ReadersLookAtTheFileFromItsFirstByte)
{
    QTemporaryDir dir;
    std::vector<std::uint8_t> bytes = testpictures::readBytes(testpictures::dataPath("library/jpeg_444.jpg"));
    const std::vector<std::uint8_t> png = testpictures::readBytes(testpictures::dataPath("library/png_rgb8.png"));
    bytes.insert(bytes.end(), png.begin(), png.end());
    const QString path = dir.filePath("both.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    CxImage image;
    ASSERT_TRUE(image.Load(path));
    EXPECT_STREQ(image.formatName(), "JPEG");
}

} // namespace
