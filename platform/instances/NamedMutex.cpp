#include "platform/instances/NamedMutex.h"

#include "platform/files/PrivateFile.h"

#include <sys/file.h>
#include <unistd.h>

namespace platform {

NamedMutex::NamedMutex(const QString& name)
{
    // The lock file is never removed: removing it would let two processes
    // lock two different files of the same name.
    const PrivateFile file = openRuntimeObject(name + QStringLiteral(".lock"));
    m_fd = file.fd;
    m_error = file.error;
}

NamedMutex::~NamedMutex()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NamedMutex::lock()
{
    return m_fd >= 0 && flockRetrying(m_fd, LOCK_EX) == 0;
}

void NamedMutex::unlock()
{
    if (m_fd >= 0)
        flockRetrying(m_fd, LOCK_UN);
}

}  // namespace platform
