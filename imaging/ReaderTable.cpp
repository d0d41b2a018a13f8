#include "imaging/ReaderTable.h"

#include "imaging/Readers.h"

namespace imaging {

namespace {

// The order is part of the behaviour: a file two readers could take goes to
// the earlier one. The second group follows the first because it stood on a
// separate library with its own detection; its BMP, JPEG 2000 code stream and
// JPEG entries (JPEG was always refused there) would run the same readers on
// the same bytes again, so they are left out, and so is MIF, that library's
// private test format.
constexpr ImageReader kReaders[] = {
    {"BMP", mayBeBmp, readBmp},
    {"JPEG", mayBeJpeg, readJpeg, streamJpeg},
    {"GIF", mayBeGif, readGif},
    {"PNG", mayBePng, readPng, streamPng},
    {"TIFF", mayBeTiff, readTiff, streamTiff},
    {"Targa", mayBeTarga, readTarga},
    {"PCX", mayBePcx, readPcx},
    {"JPEG 2000 code stream", mayBeJpeg2000CodeStream, readJpeg2000CodeStream},
    {"PNM", mayBePnm, readPnm},
    {"Sun raster", mayBeSunRaster, readSunRaster},
    {"JP2", mayBeJp2, readJp2},
    {"PGX", mayBePgx, readPgx},
};

} // namespace

std::span<const ImageReader> readerTable()
{
    return kReaders;
}

} // namespace imaging
