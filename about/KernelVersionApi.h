#pragma once

#include "about/WinVersionApi.h"
#include "platform/system/SystemQueries.h"


// The version questions answered on Linux: the queries give the running
// kernel's release numbers under a platform id that names no Windows, and
// there is no registry.
class KernelVersionApi final : public WinVersionApi {
public:
    // `system` must outlive this object.
    explicit KernelVersionApi(platform::SystemQueries& system);

    bool kernelModuleLoaded() override { return true; }
    bool hasGetVersionEx() override { return true; }
    std::uint32_t GetVersion() override;
    bool GetVersionEx(OsVersionRecordEx& record) override;
    bool GetVersionEx(OsVersionRecord& record) override;
    std::optional<RegistryValue> productOption(const QString&) override { return std::nullopt; }

private:
    platform::SystemQueries& m_system;
};
