// CxImage::Load: the content decides the format, failures leave no pixels,
// and the object can be freed and loaded again.
#include "AllocationMeter.h"
#include "TestPictures.h"

#include "imaging/CxImage.h"
#include "imaging/Readers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QFile::copy does not overwrite, so each name may be used once per directory. Its result is not
// checked here; a failed copy shows up only when the caller loads the path.
QString copyAs(const QTemporaryDir& dir, const QString& fixture, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::copy(testpictures::dataPath(fixture), path);
    return path;
}

// The QFile is closed by its destructor on return, which flushes the content, so the caller gets a
// path whose bytes are already complete on disk.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

TEST(Load, ContentWinsOverTheName)
{
    QTemporaryDir dir;
    struct Case {
        const char* fixture;
        const char* name;
        const char* format;
    };
    // Each fixture gets an extension that belongs to another format, or none at all, so a reader
    // picked by name would report the wrong format.
    for (const Case c : {Case{"library/jpeg_444.jpg", "photo.bmp", "JPEG"}, Case{"library/png_rgb8.png", "x.jpg", "PNG"},
                         Case{"library/gif_palette.gif", "noext", "GIF"}, Case{"library/tiff_g4.tif", "a.pcx", "TIFF"},
                         Case{"library/jp2_rgb.jp2", "b.tga", "JP2"}}) {
        CxImage image;
        image.Load(copyAs(dir, QString::fromLatin1(c.fixture), QString::fromLatin1(c.name)));
        EXPECT_TRUE(image.IsValid()) << c.name;
        EXPECT_STREQ(image.formatName(), c.format);
        EXPECT_EQ(image.GetWidth(), 37u);
        EXPECT_EQ(image.GetHeight(), 23u);
    }
}

TEST(Load, FilesNoReaderTakesLeaveNoPixels)
{
    QTemporaryDir dir;
    QByteArray noise(4096, '\0');
    // A fixed pattern keeps the test repeatable: the bytes start 13, 151, 38 and repeat after 251.
    // The largest product, 4095 * 7919, still fits an int.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    // The last two paths are not written: one names no file, the other is the directory itself.
    // The signature-only files start like real pictures but end before any image data.
    const QString paths[] = {
        writeFile(dir, "empty.png", {}),
        writeFile(dir, "text.jpg", "just some words\n"),
        writeFile(dir, "noise.bmp", noise),
        writeFile(dir, "magic-only.png", QByteArray("\x89PNG\r\n\x1a\n", 8)),
        writeFile(dir, "magic-only.jpg", QByteArray("\xFF\xD8\xFF", 3)),
        dir.filePath("missing.png"),
        dir.path(),
    };
    for (const QString& path : paths) {
        CxImage image;
        EXPECT_FALSE(image.Load(path)) << path.toStdString();
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 0u);
        EXPECT_EQ(image.GetHeight(), 0u);
        EXPECT_STREQ(image.formatName(), "none");
    }
}

TEST(Load, FailedLoadDropsThePreviousPicture)
{
    QTemporaryDir dir;
    CxImage image;
    // This has to succeed first, otherwise the check after the failed load would hold for an
    // object that never had pixels.
    ASSERT_TRUE(image.Load(testpictures::dataPath("library/png_rgb8.png")));
    EXPECT_FALSE(image.Load(writeFile(dir, "junk", "junk")));
    EXPECT_FALSE(image.IsValid());
}

// The pixels shown go before the next picture is decoded, so two large
// pictures are never held at once.
TEST(Load, TheOldPictureGoesBeforeTheNextIsDecoded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.png"));
    QImage large(2048, 2048, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_TRUE(large.save(path));
    CxImage image;
    // Loaded before the meter starts, so the measured stretch covers only the replacement of one
    // picture by another.
    ASSERT_TRUE(image.Load(path));
    allocationmeter::start();
    ASSERT_TRUE(image.Load(path));
    const std::uint64_t peak = allocationmeter::stop();
    const auto pictureBytes = static_cast<std::uint64_t>(large.sizeInBytes());
    // 2048 x 2048 pixels at 4 bytes are 16 MiB, so the bound is 8 MiB. Keeping the old pixels
    // while decoding would add a whole second picture and exceed it.
    EXPECT_LT(peak, pictureBytes / 2) << "peak " << (peak >> 20) << " MiB beside what was let go";
}

TEST(Load, DestroyFreesAndTheObjectLoadsAgain)
{
    CxImage image;
    EXPECT_FALSE(image.IsValid());
    ASSERT_TRUE(image.Load(testpictures::dataPath("library/gif_palette.gif")));
    EXPECT_TRUE(image.Destroy());
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0u);
    // A different format from the first load, so the name checked below cannot be left over from
    // the GIF.
    ASSERT_TRUE(image.Load(testpictures::dataPath("library/jpeg_orientation6.jpg")));
    EXPECT_TRUE(image.IsValid());
    EXPECT_STREQ(image.formatName(), "JPEG");
}

} // namespace

// APP1 carries XMP as well as Exif, and XMP may come first: the Exif segment
// after it still turns the picture.
TEST(Load, ExifAfterAnXmpSegmentStillTurnsThePicture)
{
    const std::vector<std::uint8_t> original = testpictures::readBytes(testpictures::dataPath("library/jpeg_orientation6.jpg"));
    ASSERT_GT(original.size(), 2u);
    const QByteArray xmp = QByteArrayLiteral("http://ns.adobe.com/xap/1.0/") + '\0' + QByteArrayLiteral("<x:xmpmeta/>");
    // A JPEG segment length counts its own two bytes but not the marker: 41 bytes of payload give
    // 43, stored high byte first as 00 2B.
    const auto length = static_cast<std::uint16_t>(xmp.size() + 2);
    // The first two bytes are the start-of-image marker, which must stay in front; the new segment
    // goes between it and the rest of the original.
    std::vector<std::uint8_t> withXmp(original.begin(), original.begin() + 2);
    withXmp.insert(withXmp.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    withXmp.insert(withXmp.end(), xmp.begin(), xmp.end());
    withXmp.insert(withXmp.end(), original.begin() + 2, original.end());

    QImage turned, expected;
    ASSERT_EQ(imaging::readJpeg(original, expected), imaging::DecodeStatus::Ok);
    ASSERT_EQ(imaging::readJpeg(withXmp, turned), imaging::DecodeStatus::Ok);
    // Equality alone would also hold if both decodes ignored the orientation, so the reference's
    // size is pinned as well.
    EXPECT_EQ(expected.size(), QSize(37, 23));
    EXPECT_EQ(turned, expected);
}
