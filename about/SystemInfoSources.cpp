#include "about/SystemInfoSources.h"

#include "about/KernelVersionApi.h"

SystemInfoSources SystemInfoSources::forThisMachine(std::unique_ptr<platform::DisplayModes> displays,
                                                    ProductVersionQuery productVersion)
{
    SystemInfoSources sources;
    sources.system = platform::systemQueries();
    sources.displays = std::move(displays);
    sources.cpuid = platform::systemCpuidProbe();
    sources.version = std::make_unique<KernelVersionApi>(platform::systemQueries());
    sources.productVersion = std::move(productVersion);
    return sources;
}
