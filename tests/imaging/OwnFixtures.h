#pragma once

// Reads the fixtures of our own readers: data/own-manifest.tsv and the
// reference pictures it names.

#include "imaging/Readers.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ownfixtures {

struct Entry {
    std::string fixture;   // relative to the data folder
    std::string reader;    // reader name as in the detection table
    std::string reference; // 8-bit RGB_ALPHA PAM
    int tolerance = 0;
};

inline std::string dataPath(const std::string& relative)
{
    return std::string(LUMORA_TEST_DATA) + "/" + relative;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<Entry> manifest()
{
    std::vector<Entry> entries;
    std::ifstream in(dataPath("own-manifest.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Entry e;
        std::string tolerance;
        std::getline(fields, e.fixture, '\t');
        std::getline(fields, e.reader, '\t');
        std::getline(fields, e.reference, '\t');
        std::getline(fields, tolerance, '\t');
        e.tolerance = tolerance.empty() ? 0 : std::stoi(tolerance);
        entries.push_back(e);
    }
    return entries;
}

inline imaging::ReadFunction ownReader(const std::string& name)
{
    if (name == "BMP")
        return imaging::readBmp;
    if (name == "Targa")
        return imaging::readTarga;
    if (name == "PCX")
        return imaging::readPcx;
    if (name == "PNM")
        return imaging::readPnm;
    if (name == "Sun raster")
        return imaging::readSunRaster;
    if (name == "PGX")
        return imaging::readPgx;
    return nullptr;
}

// An 8-bit RGB_ALPHA PAM as a non-premultiplied ARGB32 picture; null on any
// other content.
inline QImage readReferencePam(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("ENDHDR\n");
    if (text.rfind("P7\n", 0) != 0 || end == std::string::npos)
        return {};
    std::istringstream header(text.substr(3, end - 3));
    int width = 0, height = 0, depth = 0, maxValue = 0;
    std::string key, tupleType;
    while (header >> key) {
        if (key == "WIDTH") header >> width;
        else if (key == "HEIGHT") header >> height;
        else if (key == "DEPTH") header >> depth;
        else if (key == "MAXVAL") header >> maxValue;
        else if (key == "TUPLTYPE") header >> tupleType;
    }
    const std::size_t start = end + 7;
    if (depth != 4 || maxValue != 255 || tupleType != "RGB_ALPHA" || width <= 0 || height <= 0
        || bytes.size() - start < std::size_t(width) * std::size_t(height) * 4)
        return {};
    QImage picture(width, height, QImage::Format_ARGB32);
    const std::uint8_t* p = bytes.data() + start;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4)
            picture.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
    return picture;
}

} // namespace ownfixtures
