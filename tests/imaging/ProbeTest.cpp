// lumora-probe as a real process: its line format, its PAM output and its
// exit codes.
#include "TestPictures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the command-line tool in a child process and checks what it prints, writes and returns.
// Each test passes fixture paths and options to probe(), which waits for the child and hands back
// its exit state and standard output. The tests then split that text into lines and tab-separated
// fields, or read back the picture the tool wrote. They share no state, so their order does not
// matter.
struct ProbeRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
};

ProbeRun probe(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(LUMORA_BINARY_DIR "/tools/lumora-probe"), args);
    // Blocks for at most 60 seconds without an event loop; QProcess collects the output meanwhile,
    // so a full pipe cannot stall the child.
    process.waitForFinished(60000);
    return {process.exitCode(), process.exitStatus(), QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(Probe, PrintsOneTabSeparatedLinePerFile)
{
    const QString png = testpictures::dataPath("library/png_rgb8.png");
    const QString jpeg = testpictures::dataPath("library/jpeg_orientation6.jpg");
    const ProbeRun result = probe({png, jpeg});
    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 0);
    // Dropping empty parts discards the piece after a final newline: "a\nb\n" gives 2 parts, not
    // 3.
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[0], png);
    EXPECT_EQ(first[1], QLatin1String("PNG"));
    EXPECT_EQ(first[2], QLatin1String("37"));
    EXPECT_EQ(first[3], QLatin1String("23"));
    // The fifth field varies from run to run, so only its parsing as a number is checked.
    bool ms = false;
    first[4].toDouble(&ms);
    EXPECT_TRUE(ms);
    EXPECT_EQ(first[5].size(), 16);
    const QStringList second = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(second.size(), 6);
    EXPECT_EQ(second[1], QLatin1String("JPEG"));
    EXPECT_NE(second[5], first[5]);
}

TEST(Probe, EqualPixelsHashEquallyAcrossFormats)
{
    const ProbeRun result = probe({testpictures::dataPath("library/png_rgb8.png"), testpictures::dataPath("library/tiff_rgb_lzw.tif"),
                           testpictures::dataPath("library/jp2_rgb.jp2")});
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Section 5 counts from zero, so this compares the sixth field alone; path and format differ
    // between the files.
    EXPECT_EQ(lines[0].section(QLatin1Char('\t'), 5), lines[1].section(QLatin1Char('\t'), 5));
    EXPECT_EQ(lines[0].section(QLatin1Char('\t'), 5), lines[2].section(QLatin1Char('\t'), 5));
}

TEST(Probe, FailsWhenAnyFileDoesNotDecode)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.png");
    // The good file comes first: one later failure must still turn the exit code to 1, and the
    // missing file keeps its own line.
    const ProbeRun result = probe({testpictures::dataPath("library/png_rgb8.png"), missing});
    EXPECT_EQ(result.status, QProcess::NormalExit);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.contains(missing + QLatin1String("\tnone\t0\t0\t")));
}

TEST(Probe, WritesTheDecodedPictureAsPam)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.pam");
    const ProbeRun result = probe({QStringLiteral("--pam"), out, testpictures::dataPath("library/png_rgba8.png")});
    EXPECT_EQ(result.exitCode, 0);
    const QImage written = testpictures::readPam(out);
    const QImage reference = testpictures::readPam(testpictures::dataPath("library/src_rgba.pam"));
    const auto difference = testpictures::compare(written, reference);
    // Stops here when there is no comparison result, since the next line dereferences it.
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->largest, 0);
}

TEST(Probe, RepeatedDecodesPrintTheMedianInEitherArgumentOrder)
{
    const QString file = testpictures::dataPath("library/gif_palette.gif");
    for (const QStringList& args : {QStringList{"-n", "3", "-q", file}, QStringList{file, "-n", "3", "-q"}}) {
        const ProbeRun result = probe(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.out.startsWith(QLatin1String("median "))) << result.out.toStdString();
    }
    // Repeating decodes must not hide a failure: the .tsv input still gives 1.
    EXPECT_EQ(probe({"-n", "3", "-q", testpictures::dataPath("library.tsv")}).exitCode, 1);
}

} // namespace
