#pragma once

#include "imaging/ImageReader.h"

// One function per reader; the detection order lives in ReaderTable.cpp.
namespace imaging {

// Library-backed readers.
DecodeStatus readJpeg(FileBytes file, QImage& picture);
DecodeStatus readPng(FileBytes file, QImage& picture);
DecodeStatus readGif(FileBytes file, QImage& picture);
DecodeStatus readTiff(FileBytes file, QImage& picture);
DecodeStatus readJpeg2000CodeStream(FileBytes file, QImage& picture);
DecodeStatus readJp2(FileBytes file, QImage& picture);

// Our own readers.
DecodeStatus readBmp(FileBytes file, QImage& picture);
DecodeStatus readTarga(FileBytes file, QImage& picture);
DecodeStatus readPcx(FileBytes file, QImage& picture);
DecodeStatus readPnm(FileBytes file, QImage& picture);
DecodeStatus readSunRaster(FileBytes file, QImage& picture);
DecodeStatus readPgx(FileBytes file, QImage& picture);

} // namespace imaging
