#pragma once

#include <QString>

#include <cstdint>

class WinVersionApi;
struct OsVersionRecord;
struct OsVersionRecordEx;

// Which Windows runs: version numbers, edition facts, and its name. A plain
// record, zero until Identify fills it.
struct CWinVersionInfo {
    enum Platform : std::int32_t {
        PlatformUnidentified = 0,
        PlatformWin3x = 1,  // 16-bit Windows under Win32s
        PlatformWin9x = 2,  // 95, 98, Me
        PlatformWinNT = 3,
        PlatformWinCE = 4,
    };
    enum ProductType : std::int32_t {
        ProductWorkstation = 0,
        ProductServer = 1,
        ProductDomainController = 2,
    };

    struct Version {
        std::uint32_t majorVersion = 0;
        std::uint32_t minorVersion = 0;
        std::uint32_t buildNumber = 0; // low 16 bits only: 9x keeps other data above
        std::int32_t platform = PlatformUnidentified;

        friend bool operator==(const Version&, const Version&) = default;
    };

    Version program;    // as the program sees it
    Version underlying; // the system below; differs only under Win32s
    bool personal = false;
    std::int32_t productType = ProductWorkstation;

    // Fills the record from the system's answers. False only when the kernel
    // module is missing or both version queries fail; unreadable registry
    // values are passed over.
    bool Identify(WinVersionApi& api);

    // The edition's name from the underlying copy, or empty when no
    // edition matches.
    QString EditionName() const;

private:
    void identifyFromGetVersion(WinVersionApi& api);
    void identifyFromExtended(const OsVersionRecordEx& record);
    void identifyFromPlain(WinVersionApi& api, const OsVersionRecord& record);
    void readProductType(WinVersionApi& api);
    void readProductSuite(WinVersionApi& api);
};
