#pragma once

#include "imaging/ImageReader.h"

// Two functions per reader: whether the file's head can be its format, and
// the decode. The detection order lives in ReaderTable.cpp.
namespace imaging {

// Library-backed readers; JPEG, PNG and TIFF can also stream the file.
bool mayBeJpeg(FileBytes head, std::uint64_t fileSize);
DecodeStatus readJpeg(FileBytes file, QImage& picture);
DecodeStatus streamJpeg(ByteSource& file, QImage& picture);
bool mayBePng(FileBytes head, std::uint64_t fileSize);
DecodeStatus readPng(FileBytes file, QImage& picture);
DecodeStatus streamPng(ByteSource& file, QImage& picture);
bool mayBeGif(FileBytes head, std::uint64_t fileSize);
DecodeStatus readGif(FileBytes file, QImage& picture);
bool mayBeTiff(FileBytes head, std::uint64_t fileSize);
DecodeStatus readTiff(FileBytes file, QImage& picture);
DecodeStatus streamTiff(ByteSource& file, QImage& picture);
bool mayBeJpeg2000CodeStream(FileBytes head, std::uint64_t fileSize);
DecodeStatus readJpeg2000CodeStream(FileBytes file, QImage& picture);
bool mayBeJp2(FileBytes head, std::uint64_t fileSize);
DecodeStatus readJp2(FileBytes file, QImage& picture);

// Our own readers.
bool mayBeBmp(FileBytes head, std::uint64_t fileSize);
DecodeStatus readBmp(FileBytes file, QImage& picture);
bool mayBeTarga(FileBytes head, std::uint64_t fileSize);
DecodeStatus readTarga(FileBytes file, QImage& picture);
bool mayBePcx(FileBytes head, std::uint64_t fileSize);
DecodeStatus readPcx(FileBytes file, QImage& picture);
bool mayBePnm(FileBytes head, std::uint64_t fileSize);
DecodeStatus readPnm(FileBytes file, QImage& picture);
bool mayBeSunRaster(FileBytes head, std::uint64_t fileSize);
DecodeStatus readSunRaster(FileBytes file, QImage& picture);
bool mayBePgx(FileBytes head, std::uint64_t fileSize);
DecodeStatus readPgx(FileBytes file, QImage& picture);

} // namespace imaging
