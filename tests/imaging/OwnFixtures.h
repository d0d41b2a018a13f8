/*
 * Turns the lines of a tab-separated manifest into entries and fetches what an entry names: the
 * fixture's bytes, the reference picture to compare with and the reader function to call. Paths in
 * the manifest are relative, and both read helpers resolve them against the test data folder.
 * Nothing is cached, so each manifest() call reads the file anew.
 */
#pragma once

// The fixtures of our own readers: data/own-manifest.tsv and the reader each
// line names.

#include "TestPictures.h"

#include "imaging/Readers.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <fstream>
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

inline std::vector<std::uint8_t> readFixture(const std::string& relative)
{
    return testpictures::readBytes(testpictures::dataPath(QString::fromStdString(relative)));
}

inline QImage readReference(const std::string& relative)
{
    return testpictures::readPam(testpictures::dataPath(QString::fromStdString(relative)));
}

inline std::vector<Entry> manifest()
{
    std::vector<Entry> entries;
    // If the file can't be opened, the loop below never runs and the result is an empty list, not
    // an error.
    std::ifstream in(LUMORA_TEST_DATA "/own-manifest.tsv");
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
        // A missing fourth column means an exact match; text that isn't a number makes std::stoi
        // throw.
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
    // Callers must check for null before calling the result.
    return nullptr;
}

} // namespace ownfixtures
