#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {
class CpuidProbe;
}

// Names the x86 processor from its identification instruction: vendor,
// family and model lead to its brand string or to a name from our table.
// Construction does all the work. A probe that fails leaves the fields it
// had not reached as they were; construction carries on with the next step.
class CProcessorInfo {
public:
    enum Vendor : std::int32_t {
        VendorAmd = 0,
        VendorIntel = 1,
        VendorNationalSemiconductor = 2,
        VendorUmc = 3,
        VendorCyrix = 4,
        VendorNexGen = 5,
        VendorCentaur = 6,
        VendorRise = 7,
        VendorTransmeta = 8,
        VendorUnknown = 9,
    };

    explicit CProcessorInfo(platform::CpuidProbe& cpuid);

    std::int32_t vendorCode() const { return m_vendorCode; }
    bool mpCapable() const { return m_mpCapable; }
    std::int32_t family() const { return m_family; }
    std::int32_t model() const { return m_model; }
    std::int32_t extendedFamily() const { return m_extendedFamily; }
    std::int32_t extendedModel() const { return m_extendedModel; }
    // Empty until a step writes it.
    QString displayName() const { return m_displayName; }
    QString vendorText() const { return m_vendorText; }

    static std::int32_t vendorCodeOf(const QByteArray& vendorText);

private:
    static bool probePresence(platform::CpuidProbe& cpuid);
    void probeIdentity(platform::CpuidProbe& cpuid);
    void probeExtendedFeature(platform::CpuidProbe& cpuid);
    void probeBrandString(platform::CpuidProbe& cpuid);
    bool extendedLeavesConsidered() const;
    bool extendedLeafAvailable(platform::CpuidProbe& cpuid, std::uint32_t leaf) const;
    void nameFromTable();

    std::int32_t m_vendorCode = VendorUnknown;
    bool m_mpCapable = false;
    std::int32_t m_family = 0;
    std::int32_t m_model = 0;
    std::int32_t m_extendedFamily = 0;
    std::int32_t m_extendedModel = 0;
    QString m_displayName;
    QString m_vendorText;
};
