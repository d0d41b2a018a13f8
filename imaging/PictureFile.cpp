#include "imaging/PictureFile.h"

#include "imaging/CheckedSize.h"
#include "platform/NativeFileName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace imaging {

PictureFile::~PictureFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool PictureFile::open(const QString& path)
{
    const QByteArray native = platform::encodeFileName(path);
    // Looking first spares a device the side effects of being opened; the
    // status of the opened file decides, as the path may have changed since.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return false;
    m_fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 || ::fstat(m_fd, &m_status) != 0 || !S_ISREG(m_status.st_mode))
        return false;
    return m_status.st_size > 0 && size() <= kMaxDecodedPixels * kMaxBytesPerPixel;
}

bool PictureFile::readAt(std::uint8_t* out, std::size_t count, std::size_t offset, std::size_t& got) const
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

FileBytes PictureFile::head()
{
    if (!m_headRead && m_fd >= 0) {
        m_headRead = true;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size(), kHeadBytes));
        if (!readAt(m_head, want, 0, m_headSize))
            m_headSize = 0;
    }
    return {m_head, m_headSize};
}

FileBytes PictureFile::bytes()
{
    if (!m_wholeRead && m_fd >= 0) {
        m_wholeRead = true;
        const FileBytes start = head();
        const auto total = static_cast<std::size_t>(size());
        m_whole = allocateLargeBytes(total);
        if (!m_whole)
            return {};
        std::memcpy(m_whole.get(), start.data(), start.size());
        std::size_t rest = 0;
        if (start.size() == std::min(total, kHeadBytes)
            && readAt(m_whole.get() + start.size(), total - start.size(), start.size(), rest))
            m_wholeSize = start.size() + rest;
        else
            m_wholeSize = start.size();
    }
    return {m_whole.get(), m_wholeSize};
}

} // namespace imaging
