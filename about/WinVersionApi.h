#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The system answers the Windows version identification reads: the version
// queries and the product options in the registry. Tests feed any Windows;
// on Linux, KernelVersionApi answers with the running kernel.

// Platform ids of the version query.
inline constexpr std::uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_CE = 3;
// Ours for Linux; the identification knows no platform by it.
inline constexpr std::uint32_t VER_PLATFORM_LINUX = 0x4C4E5558;

// Product types of the extended query.
inline constexpr std::uint8_t VER_NT_WORKSTATION = 1;
inline constexpr std::uint8_t VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr std::uint8_t VER_NT_SERVER = 3;

inline constexpr std::uint16_t VER_SUITE_PERSONAL = 0x0200;

// The plain version record.
struct OsVersionRecord {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
};

// The extended version record: the plain one and the edition facts.
struct OsVersionRecordEx : OsVersionRecord {
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 0;
};

enum class RegistryType { String, MultiString, Other };

// A registry value as stored: text values hold their terminating zeros.
struct RegistryValue {
    RegistryType type = RegistryType::Other;
    QByteArray data;
};

class WinVersionApi {
public:
    virtual ~WinVersionApi() = default;
    // The system's kernel module is loaded.
    virtual bool kernelModuleLoaded() = 0;
    // The extended version query exists (the oldest systems have only GetVersion).
    virtual bool hasGetVersionEx() = 0;
    // Major version in the low byte, minor in the next.
    virtual std::uint32_t GetVersion() = 0;
    virtual bool GetVersionEx(OsVersionRecordEx& record) = 0;
    virtual bool GetVersionEx(OsVersionRecord& record) = 0;
    // A value under the product-options key; nothing when the key or the
    // value cannot be opened or read.
    virtual std::optional<RegistryValue> productOption(const QString& valueName) = 0;
};
