#pragma once

#include "imaging/ByteSource.h"
#include "imaging/ImageReader.h"
#include "imaging/LargeBuffer.h"
#include "imaging/PicturePath.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <sys/stat.h>

namespace imaging {

// A picture file, looked at before it is read. Only a regular file opens, and
// opening never waits: a FIFO, socket or device is refused by its status
// without being read. The head comes first, so readers can say from it
// whether the file can be theirs; the whole file is read only when one may,
// or with the head when it is small. A reader may instead stream it.
class PictureFile : public ByteSource {
public:
    PictureFile() = default;
    ~PictureFile() override;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // False for a path that cannot be opened, anything but a regular file, an
    // empty file, and a file larger than any picture the pixel limit allows
    // could need.
    bool open(const PicturePath& path);

    // The opened file's status: device, inode, size, modification time.
    const struct stat& status() const { return m_status; }
    std::uint64_t size() const override { return static_cast<std::uint64_t>(m_status.st_size); }

    // The first kHeadBytes of the file (fewer in a shorter file), read once.
    FileBytes head();
    // The whole file, read once; empty when it cannot be read or held.
    FileBytes bytes();
    // A piece of the file, read now with pread, never past size().
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

private:
    bool readFully(std::uint8_t* out, std::size_t count, std::size_t offset, std::size_t& got) const;
    void readWhole();
    std::size_t readRest(std::size_t known, std::size_t total) const;

    int m_fd = -1;
    struct stat m_status {};
    std::uint8_t m_head[kHeadBytes] = {};
    std::size_t m_headSize = 0;
    bool m_headRead = false;
    LargeBytes m_whole;
    std::size_t m_wholeSize = 0;
    bool m_wholeRead = false;
};

// The largest file a picture within the pixel limit can need: the densest
// layout the readers take stores 16 bytes per pixel (four 32-bit samples),
// and text netpbm up to 18 characters per pixel; this leaves room for both.
inline constexpr std::uint64_t kMaxBytesPerPixel = 32;

} // namespace imaging
