#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

// Shared by the imaging tests: fixture files, reference pictures (8-bit PAM)
// and comparison of decoded pixels against them.
namespace testpictures {

inline QString dataPath(const QString& relative)
{
    return QStringLiteral(LUMORA_TEST_DATA "/") + relative;
}

inline std::vector<std::uint8_t> readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return {all.begin(), all.end()};
}

// Every file under a folder, recursively, sorted.
inline QStringList filesUnder(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        files << dir.filePath(name);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        files << filesUnder(dir.filePath(sub));
    return files;
}

// The fixtures themselves, without references, manifests and scripts.
inline QStringList fixtureFiles()
{
    QStringList fixtures;
    for (const QString& file : filesUnder(QStringLiteral(LUMORA_TEST_DATA))) {
        if (!file.endsWith(QLatin1String(".pam")) && !file.endsWith(QLatin1String(".tsv")))
            fixtures << file;
    }
    return fixtures;
}

// Reads a P7 PAM of depth 1 to 4 with maxval 255 as straight RGBA.
inline QImage readPam(const QString& path)
{
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const QByteArray text(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    const qsizetype end = text.indexOf("ENDHDR\n");
    if (!text.startsWith("P7\n") || end < 0)
        return {};
    int width = 0, height = 0, depth = 0, maxval = 0;
    for (const QByteArray& line : text.left(end).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        const int value = parts[1].toInt();
        if (parts[0] == "WIDTH") width = value;
        if (parts[0] == "HEIGHT") height = value;
        if (parts[0] == "DEPTH") depth = value;
        if (parts[0] == "MAXVAL") maxval = value;
    }
    const std::size_t body = static_cast<std::size_t>(end) + 7;
    if (maxval != 255 || depth < 1 || depth > 4 || bytes.size() < body + std::size_t(width) * height * depth)
        return {};
    QImage rgba(width, height, QImage::Format_RGBA8888);
    const std::uint8_t* in = bytes.data() + body;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = rgba.scanLine(y);
        for (int x = 0; x < width; ++x, in += depth, out += 4) {
            const bool colour = depth >= 3;
            out[0] = in[0];
            out[1] = colour ? in[1] : in[0];
            out[2] = colour ? in[2] : in[0];
            out[3] = depth == 2 ? in[1] : depth == 4 ? in[3] : 255;
        }
    }
    return rgba;
}

struct Difference {
    int largest = 0;  // largest channel difference
    int x = -1, y = -1;
};

// Compares what would be seen: premultiplied channels, so the colour of a
// transparent pixel does not count and that of a faint one counts little.
inline std::optional<Difference> compare(const QImage& decoded, const QImage& reference)
{
    if (decoded.size() != reference.size())
        return std::nullopt;
    const QImage a = decoded.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage b = reference.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Difference worst;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* p = a.constScanLine(y);
        const std::uint8_t* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; ++x) {
            const int d = std::abs(int{p[x]} - int{q[x]});
            if (d > worst.largest)
                worst = {d, x / 4, y};
        }
    }
    return worst;
}

// One line of a manifest (data/*.tsv): fixture, format, reference PAM and
// tolerance, tab-separated, paths relative to data/; lines starting with #
// are comments.
struct ManifestEntry {
    QString fixture;
    QString format;
    QString reference;
    int tolerance = 0;
};

inline std::vector<ManifestEntry> manifestEntries()
{
    std::vector<ManifestEntry> entries;
    const QDir data(QStringLiteral(LUMORA_TEST_DATA));
    for (const QString& name : data.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        QFile manifest(data.filePath(name));
        if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!manifest.atEnd()) {
            const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || fields.size() != 4)
                continue;
            entries.push_back({fields[0], fields[1], fields[2], fields[3].toInt()});
        }
    }
    return entries;
}

} // namespace testpictures
