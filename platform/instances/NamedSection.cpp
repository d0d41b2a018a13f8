#include "platform/instances/NamedSection.h"

#include "platform/files/PathError.h"
#include "platform/files/PrivateFile.h"
#include "platform/files/RuntimeFolder.h"

#include <QFile>

#include <limits>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::uint32_t roundUpToGranularity(std::uint32_t size)
{
    const std::uint64_t rounded =
        (std::uint64_t{size} + kAllocationGranularity - 1) / kAllocationGranularity * kAllocationGranularity;
    return rounded > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(rounded);
}

NamedSection::NamedSection(const QString& name, std::size_t size, const NamedMutexLocker& heldGuard)
{
    if (!heldGuard.locked()) {
        m_error = QStringLiteral("the guard of section %1 is not held").arg(name);
        return;
    }
    const RuntimeFolder folder = privateRuntimeFolder();
    if (folder.path.isEmpty()) {
        m_error = folder.error;
        return;
    }
    m_path = runtimeObjectPath(folder.path, name);
    const PrivateFile file = openPrivateFile(m_path);
    if (file.fd < 0) {
        m_error = file.error;
        return;
    }
    m_fd = file.fd;

    // Whoever can lock the file exclusively is its only user: what is in it
    // was left by copies that are gone, so the block starts afresh.
    m_alreadyExisted = flockRetrying(m_fd, LOCK_EX | LOCK_NB) != 0;
    const bool fresh = !m_alreadyExisted && ::ftruncate(m_fd, 0) == 0 &&
                       ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
    struct stat info {};
    const bool usable = (m_alreadyExisted || fresh) && flockRetrying(m_fd, LOCK_SH) == 0 &&
                        ::fstat(m_fd, &info) == 0;
    if (!usable) {
        m_error = pathSystemError(m_path);
        release();
        return;
    }
    m_size = static_cast<std::size_t>(info.st_size);
}

NamedSection::~NamedSection()
{
    release();
}

void* NamedSection::map(std::size_t length) const
{
    if (m_fd < 0 || length == 0 || length > m_size)
        return nullptr;
    void* view = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void NamedSection::unmap(void* view, std::size_t length)
{
    if (view)
        ::munmap(view, length);
}

void NamedSection::close(const NamedMutexLocker& heldGuard)
{
    if (m_fd < 0)
        return;
    // Nobody else can start or join while we hold the guard, so an
    // exclusive lock now means we are the last user.
    if (heldGuard.locked() && flockRetrying(m_fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(QFile::encodeName(m_path).constData());
    release();
}

void NamedSection::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

}  // namespace platform
