// Every fixture listed in a manifest (data/*.tsv) decodes through CxImage to
// the reader it names and to its reference pixels, within its tolerance.
// A manifest line: fixture, format, reference PAM, tolerance, tab-separated,
// paths relative to data/; lines starting with # are comments.
#include "TestPictures.h"

#include "imaging/CxImage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using testpictures::ManifestEntry;
using testpictures::manifestEntries;

void PrintTo(const ManifestEntry& entry, std::ostream* out)
{
    *out << entry.fixture.toStdString();
}

class ManifestTest : public testing::TestWithParam<ManifestEntry> {};

TEST_P(ManifestTest, DecodesToReferencePixels)
{
    const ManifestEntry& entry = GetParam();
    CxImage image;
    image.Load(testpictures::dataPath(entry.fixture));
    ASSERT_TRUE(image.IsValid()) << entry.fixture.toStdString();
    EXPECT_EQ(QString::fromLatin1(image.formatName()), entry.format);

    const QImage reference = testpictures::readPam(testpictures::dataPath(entry.reference));
    ASSERT_FALSE(reference.isNull()) << entry.reference.toStdString();
    EXPECT_EQ(image.GetWidth(), static_cast<std::uint32_t>(reference.width()));
    EXPECT_EQ(image.GetHeight(), static_cast<std::uint32_t>(reference.height()));
    const auto difference = testpictures::compare(image.pixels(), reference);
    ASSERT_TRUE(difference.has_value()) << "size differs";
    EXPECT_LE(difference->largest, entry.tolerance)
        << "at (" << difference->x << ", " << difference->y << ")";
}

TEST(Manifests, ListEveryLibraryFormat)
{
    QStringList formats;
    for (const ManifestEntry& entry : manifestEntries())
        formats << entry.format;
    for (const char* format : {"JPEG", "PNG", "GIF", "TIFF", "JPEG 2000 code stream", "JP2"})
        EXPECT_TRUE(formats.contains(QLatin1String(format))) << format;
}

std::string testName(const testing::TestParamInfo<ManifestEntry>& info)
{
    QString name = info.param.fixture;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ManifestTest, testing::ValuesIn(manifestEntries()), testName);

} // namespace
