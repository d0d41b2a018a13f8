// Decodes picture files through CxImage for checks and benchmarks:
//   lumora-probe FILE...          path, format, width, height, ms, pixel hash
//   lumora-probe --pam OUT FILE   writes the decoded picture as an RGBA PAM
//   lumora-probe -n K -q FILE     decodes K times, prints "median <ms>"
// Exits with 0 when every file decoded, 1 otherwise.
#include "imaging/CxImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// One row as straight (not premultiplied) RGBA bytes, whatever the reader
// produced, so hashes and PAM files compare across readers and decoders.
// Row by row, so the probe's own memory stays far below the picture's.
QImage straightRgbaRow(const QImage& picture, int y)
{
    const QImage row(picture.constScanLine(y), picture.width(), 1, picture.bytesPerLine(), picture.format());
    return row.convertToFormat(QImage::Format_RGBA8888);
}

// 64-bit FNV-1a over the size and the straight RGBA rows.
std::uint64_t pixelHash(const QImage& picture)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (int shift = 0; shift < 32; shift += 8) {
        mix(static_cast<std::uint8_t>(static_cast<std::uint32_t>(picture.width()) >> shift));
        mix(static_cast<std::uint8_t>(static_cast<std::uint32_t>(picture.height()) >> shift));
    }
    for (int y = 0; y < picture.height(); ++y) {
        const QImage row = straightRgbaRow(picture, y);
        const uchar* bytes = row.constScanLine(0);
        for (qsizetype i = 0; i < qsizetype{row.width()} * 4; ++i)
            mix(bytes[i]);
    }
    return hash;
}

bool writePam(const QImage& picture, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
                                  .arg(picture.width())
                                  .arg(picture.height())
                                  .toLatin1();
    if (out.write(header) != header.size())
        return false;
    const qint64 rowBytes = qint64{picture.width()} * 4;
    for (int y = 0; y < picture.height(); ++y) {
        const QImage row = straightRgbaRow(picture, y);
        if (out.write(reinterpret_cast<const char*>(row.constScanLine(0)), rowBytes) != rowBytes)
            return false;
    }
    return out.flush();
}

int describeFiles(const QStringList& paths)
{
    int exitCode = 0;
    CxImage image;
    for (const QString& path : paths) {
        QElapsedTimer timer;
        timer.start();
        image.Load(path);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!image.IsValid())
            exitCode = 1;
        std::printf("%s\t%s\t%u\t%u\t%.3f\t%016llx\n", qPrintable(path), image.formatName(), image.GetWidth(),
                    image.GetHeight(), ms, image.IsValid() ? static_cast<unsigned long long>(pixelHash(image.pixels())) : 0ull);
        image.Destroy();
    }
    return exitCode;
}

int timeRepeatedly(const QString& path, int count)
{
    std::vector<double> times;
    CxImage image;
    for (int i = 0; i < count; ++i) {
        image.Destroy();
        QElapsedTimer timer;
        timer.start();
        image.Load(path);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!image.IsValid())
            return 1;
    }
    std::sort(times.begin(), times.end());
    // Of an even count, the mean of the middle two, as the bare-library harness takes it.
    const std::size_t middle = times.size() / 2;
    const double median = times.size() % 2 != 0 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    std::printf("median %.3f\n", median);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: lumora-probe FILE...\n"
                         "       lumora-probe --pam OUT FILE\n"
                         "       lumora-probe -n K -q FILE\n");
    return 1;
}

struct Options {
    QString pamOutput;
    int repeat = 0;
    bool quiet = false;
    QStringList files;
};

// Options may come before or after the files: the side-by-side harnesses
// append "-n K -q" to the file.
bool parse(QStringList args, Options& options)
{
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--pam") && !args.isEmpty()) {
            options.pamOutput = args.takeFirst();
        } else if (arg == QLatin1String("-n") && !args.isEmpty()) {
            bool ok = false;
            options.repeat = args.takeFirst().toInt(&ok);
            if (!ok || options.repeat < 1)
                return false;
        } else if (arg == QLatin1String("-q")) {
            options.quiet = true;
        } else {
            options.files << arg;
        }
    }
    if (!options.pamOutput.isEmpty() || options.repeat > 0)
        return options.files.size() == 1 && (options.repeat == 0 || options.quiet);
    return !options.files.isEmpty() && !options.quiet;
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that closes our output early must not end us by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    Options options;
    if (!parse(args, options))
        return usage();
    if (!options.pamOutput.isEmpty()) {
        CxImage image;
        image.Load(options.files[0]);
        return image.IsValid() && writePam(image.pixels(), options.pamOutput) ? 0 : 1;
    }
    if (options.repeat > 0)
        return timeRepeatedly(options.files[0], options.repeat);
    return describeFiles(options.files);
}
