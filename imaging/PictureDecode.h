#pragma once

#include "imaging/FileIdentity.h"

#include <QImage>
#include <QString>

#include <optional>

namespace imaging {

// One decoded file: its pixels, the reader that took it, and which version of
// the file they came from.
struct DecodedPicture {
    // Set only when the file stayed the same while it was read, so that the
    // pixels are known to belong to exactly this version.
    std::optional<FileIdentity> source;
    QImage pixels;
    const char* formatName = "none";

    std::uint64_t byteCount() const { return static_cast<std::uint64_t>(pixels.sizeInBytes()); }
};

// Files larger than this go to a reader that can stream them piece by piece,
// so that a huge picture's file is never held beside its pixels; smaller ones
// are read whole, in one call.
inline constexpr std::uint64_t kStreamFilesAbove = std::uint64_t{16} << 20;

// Reads path and decodes it by content with the first reader that accepts it;
// the pixels stay null when none does, and when the decode was asked to stop
// (see DecodeStop.h).
DecodedPicture decodePictureFile(const PicturePath& path);

} // namespace imaging
