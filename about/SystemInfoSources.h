#pragma once

#include "about/InternetExplorerVersion.h"
#include "about/WinVersionApi.h"
#include "platform/CpuidProbe.h"
#include "platform/DisplayModes.h"
#include "platform/SystemQueries.h"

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

    std::unique_ptr<platform::SystemQueries> system;
    std::unique_ptr<platform::DisplayModes> displays;
    std::unique_ptr<platform::CpuidProbe> cpuid;
    std::unique_ptr<WinVersionApi> version;
    BrowserVersionQuery internetExplorerVersion = InternetExplorerVersion;
    // Empty when there is no way to read it: the version row is left out.
    ProductVersionQuery productVersion;

    // This machine's answers, with its display modes and the program's
    // product version, which come from their own layers.
    static SystemInfoSources forThisMachine(std::unique_ptr<platform::DisplayModes> displays,
                                            ProductVersionQuery productVersion);
};
