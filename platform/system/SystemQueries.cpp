#include "platform/system/SystemQueries.h"

#include "platform/system/KernelRelease.h"
#include "platform/system/OsRelease.h"
#include "platform/system/ProcFields.h"

#include <QFile>

#include <algorithm>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace platform {
namespace {

// The user part of the address space when no resource limit is set: the
// kernel's default task size on each architecture.
constexpr std::uint64_t userAddressSpace()
{
#if defined(__x86_64__)
    return (std::uint64_t{1} << 47) - 4096;
#elif defined(__aarch64__)
    return std::uint64_t{1} << 48;
#elif defined(__i386__)
    return std::uint64_t{3} << 30;
#else
    return sizeof(void*) == 8 ? std::uint64_t{1} << 47 : std::uint64_t{1} << 31;
#endif
}

QByteArray readProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // /proc files report a size of 0, so read until the end.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::uint64_t addressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return userAddressSpace();
    return std::min<std::uint64_t>(limit.rlim_cur, userAddressSpace());
}

class LinuxSystemQueries final : public SystemQueries {
public:
    bool kernelRelease(KernelRelease& release) override
    {
        utsname names{};
        return uname(&names) == 0 && parseKernelRelease(names.release, release);
    }

    bool distributionName(QString& name) override
    {
        // The file's own rule: /etc first, the vendor's copy under /usr/lib after.
        for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly)) {
                name = osReleaseName(file.readAll());
                return true;
            }
        }
        return false;
    }

    bool tempFolder(QString& folder) override
    {
        // As set, as programs use it: no check that it exists and no link
        // resolved, which would turn a missing folder into "/".
        folder = QFile::decodeName(qgetenv("TMPDIR"));
        if (folder.isEmpty())
            folder = QStringLiteral("/tmp");
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return true;
    }

    bool memoryStatus(MemoryStatus& status) override
    {
        struct sysinfo info{};
        if (sysinfo(&info) != 0)
            return false;
        const std::uint64_t unit = info.mem_unit;
        status.totalPhysical = info.totalram * unit;
        // MemAvailable counts the cache the kernel would give back, as users
        // mean by free memory; older kernels lack it.
        status.availablePhysical =
            procKilobyteField(readProcFile("/proc/meminfo"), "MemAvailable").value_or(info.freeram * unit);
        status.totalSwap = info.totalswap * unit;
        status.availableSwap = info.freeswap * unit;
        status.totalAddressSpace = addressSpaceLimit();
        const std::uint64_t mapped = procKilobyteField(readProcFile("/proc/self/status"), "VmSize").value_or(0);
        status.availableAddressSpace = status.totalAddressSpace - std::min(mapped, status.totalAddressSpace);
        return true;
    }

    bool diskSpace(DiskSpace& space) override
    {
        struct statvfs info{};
        if (statvfs(".", &info) != 0)
            return false;
        space.freeBytes = std::uint64_t{info.f_bfree} * info.f_frsize;
        space.freeBytesForUser = std::uint64_t{info.f_bavail} * info.f_frsize;
        return true;
    }
};

} // namespace

std::unique_ptr<SystemQueries> systemQueries()
{
    return std::make_unique<LinuxSystemQueries>();
}

} // namespace platform
