#include "imaging/PictureFile.h"

#include "imaging/CheckedSize.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace imaging {

namespace {

// Files up to this size are read whole along with the head.
constexpr std::uint64_t kReadWholeWithHead = 64 * 1024;

} // namespace

PictureFile::~PictureFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PictureFile::open(const PicturePath& path)
{
    // Looking first spares a device the side effects of being opened; the
    // status of the opened file decides, as the path may have changed since.
    struct stat before {};
    if (::stat(path.native(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    m_fd = ::open(path.native(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 || ::fstat(m_fd, &m_status) != 0 || !S_ISREG(m_status.st_mode))
        return false;
    return m_status.st_size > 0 && size() <= kMaxDecodedPixels * kMaxBytesPerPixel;
}

bool PictureFile::readFully(std::uint8_t* out, std::size_t count, std::size_t offset, std::size_t& got) const
{
    got = 0;
    while (got < count) {
        const ssize_t n = ::pread(m_fd, out + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // the file shrank: what was read is what there is
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t PictureFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (m_fd < 0 || offset >= size())
        return 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size() - offset));
    std::size_t got = 0;
    // A read that fails part way keeps what came before it.
    readFully(out.data(), count, static_cast<std::size_t>(offset), got);
    return got;
}

FileBytes PictureFile::head()
{
    if (!m_headRead && m_fd >= 0) {
        // A small file is read whole at once: one read, not two.
        if (size() <= kReadWholeWithHead)
            readWhole();
        m_headRead = true;
        if (m_whole) {
            m_headSize = std::min(m_wholeSize, kHeadBytes);
            std::memcpy(m_head, m_whole.get(), m_headSize);
        } else if (!readFully(m_head, static_cast<std::size_t>(std::min<std::uint64_t>(size(), kHeadBytes)), 0, m_headSize)) {
            m_headSize = 0;
        }
    }
    return {m_head, m_headSize};
}

FileBytes PictureFile::bytes()
{
    if (!m_wholeRead && m_fd >= 0) {
        head();
        if (!m_wholeRead)
            readWhole();
    }
    return {m_whole.get(), m_wholeSize};
}

void PictureFile::readWhole()
{
    m_wholeRead = true;
    const auto total = static_cast<std::size_t>(size());
    m_whole = allocateLargeBytes(total);
    if (!m_whole)
        return;
    // The head, when read already, is not read again; a head cut short
    // means the file shrank, and nothing lies after it.
    const std::size_t known = m_headRead ? m_headSize : 0;
    std::memcpy(m_whole.get(), m_head, known);
    const bool headWhole = !m_headRead || known == std::min(total, kHeadBytes);
    m_wholeSize = headWhole ? readRest(known, total) : known;
}

std::size_t PictureFile::readRest(std::size_t known, std::size_t total) const
{
    // Piece by piece, so that a decode asked to stop does not wait for a
    // huge file to be read.
    constexpr std::size_t kPieceBytes = std::size_t{16} << 20;
    std::size_t have = known;
    while (have < total && !decodeStopRequested()) {
        const std::size_t piece = std::min(kPieceBytes, total - have);
        std::size_t got = 0;
        if (!readFully(m_whole.get() + have, piece, have, got))
            return known;
        have += got;
        if (got < piece)
            break; // the file shrank: what was read is what there is
    }
    return have;
}

} // namespace imaging
