/*
 * Wires the page to the real platform, storing the display and product version questions as
 * callables to be asked later.
 */
#include "about/SystemInfoSources.h"

#include "about/KernelVersionApi.h"
#include "about/ProgramVersion.h"

SystemInfoSources SystemInfoSources::forThisMachine()
{
    SystemInfoSources sources;
    sources.system = platform::systemQueries();
    sources.displays = platform::systemDisplayModes;
    sources.cpuid = platform::systemCpuidProbe();
    // Needs `system` set first, as it keeps a reference to that object.
    sources.version = std::make_unique<KernelVersionApi>(*sources.system);
    sources.productVersion = ProgramProductVersion;
    return sources;
}
