/*
 * Scans /proc/meminfo line by line for the MemAvailable entry and converts it to bytes.
 */
#include "imaging/AvailableMemory.h"

#include <cstdio>

namespace imaging {

std::uint64_t availableMemoryBytes()
{
    std::FILE* meminfo = std::fopen("/proc/meminfo", "re");
    if (!meminfo)
        return 0;
    unsigned long long kibibytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, meminfo)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kibibytes) == 1)
            break;
    }
    std::fclose(meminfo);
    // With no matching line, kibibytes is still 0 and so is the result.
    return static_cast<std::uint64_t>(kibibytes) * 1024;
}

} // namespace imaging
