/*
 * Turns the running kernel's release numbers into Windows-style version answers, asking the
 * queries afresh on each call.
 */
#include "about/KernelVersionApi.h"

KernelVersionApi::KernelVersionApi(platform::SystemQueries& system)
    : m_system(system)
{
}

std::uint32_t KernelVersionApi::GetVersion()
{
    platform::KernelRelease release;
    if (!m_system.kernelRelease(release))
        return 0;
    // Each part is cut to eight bits: release 6.8 gives 0x0806.
    return (release.major & 0xFF) | (release.minor & 0xFF) << 8;
}

bool KernelVersionApi::GetVersionEx(OsVersionRecordEx& record)
{
    // The cast picks the plain overload; suite mask and product type keep the caller's values.
    return GetVersionEx(static_cast<OsVersionRecord&>(record));
}

bool KernelVersionApi::GetVersionEx(OsVersionRecord& record)
{
    platform::KernelRelease release;
    if (!m_system.kernelRelease(release))
        return false;
    record.majorVersion = release.major;
    record.minorVersion = release.minor;
    record.buildNumber = release.patch;
    record.platformId = VER_PLATFORM_LINUX;
    return true;
}
