#pragma once

#include "about/InternetExplorerVersion.h"
#include "about/WinVersionApi.h"
#include "platform/system/CpuidProbe.h"
#include "platform/display/DisplayModes.h"
#include "platform/system/SystemQueries.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Everything the System Info page asks about the machine, in one place so
// tests can hand the page a made-up machine.
struct SystemInfoSources {
    using BrowserVersionQuery = std::function<long(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* build)>;
    // The program's product version as "%u,%u,%u,%u", or nothing when its
    // version block cannot be read.
    using ProductVersionQuery = std::function<std::optional<QString>()>;
    // Asked when the page first shows, so a sheet whose page is never shown
    // opens no connection to the display.
    using DisplayModesSource = std::function<std::unique_ptr<platform::DisplayModes>()>;

    std::unique_ptr<platform::SystemQueries> system;
    DisplayModesSource displays;
    std::unique_ptr<platform::CpuidProbe> cpuid;
    // May ask `system`, which outlives it.
    std::unique_ptr<WinVersionApi> version;
    BrowserVersionQuery internetExplorerVersion = InternetExplorerVersion;
    ProductVersionQuery productVersion;

    // This machine's answers and the running program's version.
    static SystemInfoSources forThisMachine();
};
