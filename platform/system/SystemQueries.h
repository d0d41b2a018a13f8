#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// Facts about the running system that the About box lists: kernel and
// distribution, temporary folder, memory and free disk space.
namespace platform {

struct KernelRelease {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    friend bool operator==(const KernelRelease&, const KernelRelease&) = default;
};

// Byte counts, all 64-bit: machines have long outgrown 4 GiB.
struct MemoryStatus {
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalSwap = 0;
    std::uint64_t availableSwap = 0;
    // The process's address space: its limit, and what is not yet mapped.
    std::uint64_t totalAddressSpace = 0;
    std::uint64_t availableAddressSpace = 0;
};

struct DiskSpace {
    std::uint64_t freeBytes = 0;        // free on the file system
    std::uint64_t freeBytesForUser = 0; // what this user may still write
};

class SystemQueries {
public:
    virtual ~SystemQueries() = default;
    // The running kernel's release numbers.
    virtual bool kernelRelease(KernelRelease& release) = 0;
    // The distribution's display name.
    virtual bool distributionName(QString& name) = 0;
    // The folder for temporary files, ending in '/': $TMPDIR as set, else /tmp.
    virtual bool tempFolder(QString& folder) = 0;
    virtual bool memoryStatus(MemoryStatus& status) = 0;
    // Free space on the file system of the current folder.
    virtual bool diskSpace(DiskSpace& space) = 0;
};

// Answers from uname, os-release, sysinfo, getrlimit, /proc and statvfs.
std::unique_ptr<SystemQueries> systemQueries();

} // namespace platform
