/*
 * Runs a chain of CPUID queries from the constructor: check that the instruction answers, read the
 * vendor text and signature, read the multiprocessor flag for vendors other than Intel, then
 * settle the display name. The name comes from the processor's own brand string if
 * extendedLeafAvailable accepts all three brand leaves, otherwise from kNames. The order matters,
 * because later steps read fields set by earlier ones: vendor, family and model decide which
 * extended leaves are believed, and the flag chooses between two names.
 */
#include "about/CProcessorInfo.h"

#include "platform/system/CpuidProbe.h"

#include <QByteArray>

#include <array>
#include <utility>

namespace {

// Leaf numbers handed to CpuidProbe::execute. Those with the top bit set form the extended range,
// and leaf 0x80000000 reports in eax how far that range goes.
constexpr std::uint32_t kLeafVendor = 0;
constexpr std::uint32_t kLeafSignature = 1;
constexpr std::uint32_t kLeafHighestExtended = 0x80000000;
constexpr std::uint32_t kLeafExtendedFeatures = 0x80000001;
constexpr std::array<std::uint32_t, 3> kLeavesBrand = {0x80000002, 0x80000003, 0x80000004};
// Bit 19 of edx from leaf 0x80000001, that is the mask 0x00080000.
constexpr std::uint32_t kMpCapableBit = 1u << 19;

// Vendor texts are twelve characters long, four from each of three registers, so the trailing
// space in the UMC entry is part of the match. AMD and Transmeta each have two spellings that lead
// to the same code.
constexpr std::pair<const char*, std::int32_t> kVendors[] = {
    {"AuthenticAMD", CProcessorInfo::VendorAmd},
    {"AMD ISBETTER", CProcessorInfo::VendorAmd},
    {"GenuineIntel", CProcessorInfo::VendorIntel},
    {"Geode By NSC", CProcessorInfo::VendorNationalSemiconductor},
    {"UMC UMC UMC ", CProcessorInfo::VendorUmc},
    {"CyrixInstead", CProcessorInfo::VendorCyrix},
    {"NexGenDriven", CProcessorInfo::VendorNexGen},
    {"CentaurHauls", CProcessorInfo::VendorCentaur},
    {"RiseRiseRise", CProcessorInfo::VendorRise},
    {"GenuineTMx86", CProcessorInfo::VendorTransmeta},
    {"TransmetaCPU", CProcessorInfo::VendorTransmeta},
};

// Appends four bytes. The value 0x756E6547 adds 47, 65, 6E and 75 in hexadecimal, which reads
// "Genu".
void appendRegister(QByteArray& bytes, std::uint32_t value)
{
    // The registers hold their characters lowest byte first.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

// Cannot be mistaken for a real number, since the masked signature fields are zero or greater.
constexpr int kAny = -1;

// One row of the name table. The first row whose vendor, family, extended
// family and model match gives the name; a null name means none is written.
struct NameRow {
    // Compared for equality, without the kAny wildcard, so a row belongs to exactly one vendor.
    std::int32_t vendor;
    int family;
    // Only the Intel rows for family 15 use this, to tell the Pentium IV from the IA-64 part.
    int extendedFamily;
    int model;
    // UTF-8 text. The null entry catches Intel family 15 with an extended family above 1: it ends
    // the search before the general Intel row can match, and the display name stays empty.
    const char* name;
};

// Order is meaning here. Exact models come before the catch-all of their family, and that before
// the catch-all of the vendor; a catch-all moved up would hide the rows below it. Intel family 6
// model 8 stops at its Pentium III row, while model 9 has no row and falls through to "Unknown P6
// family". Every vendor code ends with a row that accepts anything, so a search finds a match.
constexpr NameRow kNames[] = {
    {CProcessorInfo::VendorAmd, 4, kAny, 3, "80486DX2"},
    {CProcessorInfo::VendorAmd, 4, kAny, 7, "80486DX2 WriteBack"},
    {CProcessorInfo::VendorAmd, 4, kAny, 8, "80486DX4"},
    {CProcessorInfo::VendorAmd, 4, kAny, 9, "80486DX4 WriteBack"},
    {CProcessorInfo::VendorAmd, 4, kAny, 14, "5x86"},
    {CProcessorInfo::VendorAmd, 4, kAny, 15, "5x86WB"},
    {CProcessorInfo::VendorAmd, 4, kAny, kAny, "Unknown 80486 family"},
    {CProcessorInfo::VendorAmd, 5, kAny, 0, "SSA5 (PR75, PR90, PR100)"},
    {CProcessorInfo::VendorAmd, 5, kAny, 1, "5k86 (PR120, PR133)"},
    {CProcessorInfo::VendorAmd, 5, kAny, 2, "5k86 (PR166)"},
    {CProcessorInfo::VendorAmd, 5, kAny, 3, "5k86 (PR200)"},
    {CProcessorInfo::VendorAmd, 5, kAny, 6, "K6 (0.30 µm)"},
    {CProcessorInfo::VendorAmd, 5, kAny, 7, "K6 (0.25 µm)"},
    {CProcessorInfo::VendorAmd, 5, kAny, 8, "K6-2"},
    {CProcessorInfo::VendorAmd, 5, kAny, 9, "K6-III"},
    {CProcessorInfo::VendorAmd, 5, kAny, 13, "K6-2+ or K6-III+ (0.18 µm)"},
    {CProcessorInfo::VendorAmd, 5, kAny, kAny, "Unknown 80586 family"},
    {CProcessorInfo::VendorAmd, 6, kAny, 1, "Athlon™ (0.25 µm)"},
    {CProcessorInfo::VendorAmd, 6, kAny, 2, "Athlon™ (0.18 µm)"},
    {CProcessorInfo::VendorAmd, 6, kAny, 3, "Duron™ (SF core)"},
    {CProcessorInfo::VendorAmd, 6, kAny, 4, "Athlon™ (Thunderbird core)"},
    {CProcessorInfo::VendorAmd, 6, kAny, 6, "Athlon™ (Palomino core)"},
    {CProcessorInfo::VendorAmd, 6, kAny, 7, "Duron™ (Morgan core)"},
    // Model 8 depends on the MP flag: see thoroughbredName().
    {CProcessorInfo::VendorAmd, 6, kAny, kAny, "Unknown K7 family"},
    {CProcessorInfo::VendorAmd, kAny, kAny, kAny, "Unknown AMD family"},

    {CProcessorInfo::VendorIntel, 3, kAny, kAny, "Newer i80386 family"},
    {CProcessorInfo::VendorIntel, 4, kAny, 0, "i80486DX-25/33"},
    {CProcessorInfo::VendorIntel, 4, kAny, 1, "i80486DX-50"},
    {CProcessorInfo::VendorIntel, 4, kAny, 2, "i80486SX"},
    {CProcessorInfo::VendorIntel, 4, kAny, 3, "i80486DX2"},
    {CProcessorInfo::VendorIntel, 4, kAny, 4, "i80486SL"},
    {CProcessorInfo::VendorIntel, 4, kAny, 5, "i80486SX2"},
    {CProcessorInfo::VendorIntel, 4, kAny, 7, "i80486DX2 WriteBack"},
    {CProcessorInfo::VendorIntel, 4, kAny, 8, "i80486DX4"},
    {CProcessorInfo::VendorIntel, 4, kAny, 9, "i80486DX4 WriteBack"},
    {CProcessorInfo::VendorIntel, 4, kAny, kAny, "Unknown 80486 family"},
    {CProcessorInfo::VendorIntel, 5, kAny, 0, "P5 A-Step"},
    {CProcessorInfo::VendorIntel, 5, kAny, 1, "P5"},
    {CProcessorInfo::VendorIntel, 5, kAny, 2, "P54C"},
    {CProcessorInfo::VendorIntel, 5, kAny, 3, "P24T OverDrive"},
    {CProcessorInfo::VendorIntel, 5, kAny, 4, "P55C"},
    {CProcessorInfo::VendorIntel, 5, kAny, 7, "P54C"},
    {CProcessorInfo::VendorIntel, 5, kAny, 8, "P55C (0.25µm)"},
    {CProcessorInfo::VendorIntel, 5, kAny, kAny, "Unknown Pentium® family"},
    {CProcessorInfo::VendorIntel, 6, kAny, 0, "P6 A-Step"},
    {CProcessorInfo::VendorIntel, 6, kAny, 1, "P6"},
    {CProcessorInfo::VendorIntel, 6, kAny, 3, "Pentium® II (0.28 µm)"},
    {CProcessorInfo::VendorIntel, 6, kAny, 5, "Pentium® II (0.25 µm)"},
    {CProcessorInfo::VendorIntel, 6, kAny, 6, "Pentium® II With On-Die L2 Cache"},
    {CProcessorInfo::VendorIntel, 6, kAny, 7, "Pentium® III (0.25 µm)"},
    {CProcessorInfo::VendorIntel, 6, kAny, 8, "Pentium® III (0.18 µm) With 256 KB On-Die L2 Cache "},
    {CProcessorInfo::VendorIntel, 6, kAny, 10, "Pentium® III (0.18 µm) With 1 Or 2 MB On-Die L2 Cache "},
    {CProcessorInfo::VendorIntel, 6, kAny, 11, "Pentium® III (0.13 µm) With 256 Or 512 KB On-Die L2 Cache "},
    {CProcessorInfo::VendorIntel, 6, kAny, kAny, "Unknown P6 family"},
    {CProcessorInfo::VendorIntel, 7, kAny, kAny, "Intel Merced (IA-64)"},
    {CProcessorInfo::VendorIntel, 15, 0, 0, "Pentium® IV (0.18 µm)"},
    {CProcessorInfo::VendorIntel, 15, 0, 1, "Pentium® IV (0.18 µm)"},
    {CProcessorInfo::VendorIntel, 15, 0, 2, "Pentium® IV (0.13 µm)"},
    {CProcessorInfo::VendorIntel, 15, 0, kAny, "Unknown Pentium 4 family"},
    {CProcessorInfo::VendorIntel, 15, 1, kAny, "Intel McKinley (IA-64)"},
    {CProcessorInfo::VendorIntel, 15, kAny, kAny, nullptr},
    {CProcessorInfo::VendorIntel, kAny, kAny, kAny, "Unknown Intel family"},

    {CProcessorInfo::VendorNationalSemiconductor, kAny, kAny, kAny, "Cx486SLC \\ DLC \\ Cx486S A-Step"},

    {CProcessorInfo::VendorUmc, 4, kAny, 1, "U5D"},
    {CProcessorInfo::VendorUmc, 4, kAny, 2, "U5S"},
    {CProcessorInfo::VendorUmc, kAny, kAny, kAny, "Unknown UMC family"},

    {CProcessorInfo::VendorCyrix, 4, kAny, 4, "MediaGX GX, GXm"},
    {CProcessorInfo::VendorCyrix, 4, kAny, 9, "5x86"},
    {CProcessorInfo::VendorCyrix, 4, kAny, kAny, "Unknown Cx5x86 family"},
    {CProcessorInfo::VendorCyrix, 5, kAny, 2, "Cx6x86"},
    {CProcessorInfo::VendorCyrix, 5, kAny, 4, "MediaGX GXm"},
    {CProcessorInfo::VendorCyrix, 5, kAny, kAny, "Unknown Cx6x86 family"},
    {CProcessorInfo::VendorCyrix, 6, kAny, 0, "6x86MX"},
    {CProcessorInfo::VendorCyrix, 6, kAny, 5, "Cyrix M2 Core"},
    {CProcessorInfo::VendorCyrix, 6, kAny, 6, "WinChip C5A Core"},
    {CProcessorInfo::VendorCyrix, 6, kAny, 7, "WinChip C5B\\C5C Core"},
    {CProcessorInfo::VendorCyrix, 6, kAny, 8, "WinChip C5C-T Core"},
    {CProcessorInfo::VendorCyrix, 6, kAny, kAny, "Unknown 6x86MX\\Cyrix III family"},
    {CProcessorInfo::VendorCyrix, kAny, kAny, kAny, "Unknown Cyrix family"},

    {CProcessorInfo::VendorNexGen, 5, kAny, 0, "Nx586 or Nx586FPU"},
    {CProcessorInfo::VendorNexGen, kAny, kAny, kAny, "Unknown NexGen family"},

    {CProcessorInfo::VendorCentaur, 5, kAny, 4, "C6"},
    {CProcessorInfo::VendorCentaur, 5, kAny, 8, "C2"},
    {CProcessorInfo::VendorCentaur, 5, kAny, 9, "C3"},
    {CProcessorInfo::VendorCentaur, 6, kAny, 6, "VIA Cyrix III - Samuel"},
    {CProcessorInfo::VendorCentaur, kAny, kAny, kAny, "Unknown IDT\\Centaur family"},

    {CProcessorInfo::VendorRise, 5, kAny, 0, "mP6 (0.25 µm)"},
    {CProcessorInfo::VendorRise, 5, kAny, 2, "mP6 (0.18 µm)"},
    {CProcessorInfo::VendorRise, kAny, kAny, kAny, "Unknown Rise family"},

    {CProcessorInfo::VendorTransmeta, 5, kAny, 4, "Crusoe TM3x00 and TM5x00"},
    {CProcessorInfo::VendorTransmeta, 5, kAny, kAny, "Unknown Crusoe family"},
    {CProcessorInfo::VendorTransmeta, kAny, kAny, kAny, "Unknown Transmeta family"},

    {CProcessorInfo::VendorUnknown, kAny, kAny, kAny, "Unknown family"},
};

bool fits(int wanted, int value)
{
    return wanted == kAny || wanted == value;
}

const char* thoroughbredName(bool mpCapable)
{
    return mpCapable ? "Athlon™ MP (Thoroughbred core)" : "Athlon™ XP (Thoroughbred core)";
}

// The brand text: for Intel, leading spaces and zero bytes are dropped
// unless nothing else is there; the text ends at its first zero byte.
QString brandText(const QByteArray& bytes, bool trimLeading)
{
    // For Intel bytes of two spaces, "A" and a zero, start moves to 2 and the result is "A". For
    // other vendors start stays 0 and leading spaces are kept.
    qsizetype start = 0;
    if (trimLeading) {
        while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\0'))
            ++start;
        if (start == bytes.size())
            start = 0;
    }
    const QByteArray text = bytes.mid(start);
    // probeBrandString appends a zero to its bytes, so an end is found for them; the negative case
    // takes the whole text.
    const qsizetype end = text.indexOf('\0');
    // Brand strings are ASCII; Latin-1 keeps any stray byte visible.
    return QString::fromLatin1(end < 0 ? text : text.left(end));
}

} // namespace

std::int32_t CProcessorInfo::vendorCodeOf(const QByteArray& vendorText)
{
    // The comparison is exact, including letter case. A text that is not in the table gives
    // VendorUnknown, which has its own row in kNames.
    for (const auto& [text, code] : kVendors) {
        if (vendorText == text)
            return code;
    }
    return VendorUnknown;
}

CProcessorInfo::CProcessorInfo(platform::CpuidProbe& cpuid)
{
    // If leaf 0 is not answered, the fields keep their defaults and the display name stays empty.
    if (!probePresence(cpuid))
        return;
    probeIdentity(cpuid);
    // Has to follow probeIdentity, because both the vendor test and the check of the leaf read
    // what it stored, and to precede nameFromTable, which reads the flag.
    if (m_vendorCode != VendorIntel && extendedLeafAvailable(cpuid, kLeafExtendedFeatures))
        probeExtendedFeature(cpuid);
    // The brand is spread over three leaves of 16 characters. If one of them is out of range, the
    // table gives the name instead of a cut-off brand.
    const bool brandAvailable = extendedLeafAvailable(cpuid, kLeavesBrand[0])
                                && extendedLeafAvailable(cpuid, kLeavesBrand[1])
                                && extendedLeafAvailable(cpuid, kLeavesBrand[2]);
    if (brandAvailable)
        probeBrandString(cpuid);
    else
        nameFromTable();
}

// Only the success of the call counts; the registers are dropped, and probeIdentity reads the same
// leaf again for its contents.
bool CProcessorInfo::probePresence(platform::CpuidProbe& cpuid)
{
    platform::CpuidRegisters registers;
    return cpuid.execute(kLeafVendor, registers);
}

void CProcessorInfo::probeIdentity(platform::CpuidProbe& cpuid)
{
    platform::CpuidRegisters registers;
    if (!cpuid.execute(kLeafVendor, registers))
        return;
    QByteArray vendor;
    // Leaf 0 spells the vendor in the order ebx, edx, ecx: "Genu", "ineI", "ntel". Taken as ebx,
    // ecx, edx it would read "GenuntelineI" and match no entry.
    appendRegister(vendor, registers.ebx);
    appendRegister(vendor, registers.edx);
    appendRegister(vendor, registers.ecx);
    m_vendorText = QString::fromLatin1(vendor);
    m_vendorCode = vendorCodeOf(vendor);

    // If the signature cannot be read, the vendor is already known while family and model stay 0.
    if (!cpuid.execute(kLeafSignature, registers))
        return;
    // An eax of 0x00000F29 gives model 2, family 15 and zero for both extended fields, which is
    // the 0.13 µm Pentium IV row in kNames. The lowest four bits, the stepping, are not kept. The
    // extended fields are stored apart and not added to family or model; the table and
    // extendedLeavesConsidered expect these raw values.
    const std::uint32_t signature = registers.eax;
    m_model = static_cast<std::int32_t>((signature >> 4) & 0xF);
    m_family = static_cast<std::int32_t>((signature >> 8) & 0xF);
    m_extendedModel = static_cast<std::int32_t>((signature >> 16) & 0xF);
    m_extendedFamily = static_cast<std::int32_t>((signature >> 20) & 0xFF);
}

void CProcessorInfo::probeExtendedFeature(platform::CpuidProbe& cpuid)
{
    platform::CpuidRegisters registers;
    if (!cpuid.execute(kLeafExtendedFeatures, registers))
        return;
    m_mpCapable = (registers.edx & kMpCapableBit) != 0;
}

void CProcessorInfo::probeBrandString(platform::CpuidProbe& cpuid)
{
    QByteArray bytes;
    // The order of the leaves and of the registers within them is the order of the text: 3 leaves
    // of 4 registers of 4 bytes make 48 characters.
    for (const std::uint32_t leaf : kLeavesBrand) {
        platform::CpuidRegisters registers;
        // Leaves before m_displayName is written, so a brand read only in part is not shown.
        if (!cpuid.execute(leaf, registers))
            return;
        appendRegister(bytes, registers.eax);
        appendRegister(bytes, registers.ebx);
        appendRegister(bytes, registers.ecx);
        appendRegister(bytes, registers.edx);
    }
    // Gives the text an end even when the brand fills all 48 bytes.
    bytes.append('\0');
    m_displayName = brandText(bytes, m_vendorCode == VendorIntel);
}

// Older processors answer the extended leaves with junk, so each vendor's
// leaves are trusted only from the generation that has them.
bool CProcessorInfo::extendedLeavesConsidered() const
{
    switch (m_vendorCode) {
    case VendorAmd:
        // Family 5 counts from model 6, the first K6 row in kNames; the SSA5 and 5k86 models 0 to
        // 3 are kept out.
        return m_family > 5 || (m_family == 5 && m_model >= 6);
    case VendorIntel:
        // Current Intel parts report family 6 with an extended model; they
        // have the leaves too, unlike the P6 generation (extended model 0).
        return m_family == 15 || (m_family == 6 && m_extendedModel != 0);
    case VendorCyrix:
        // Family 4 and below are kept out, as are the lower models of families 5 and 6.
        return (m_family == 5 && m_model >= 4) || (m_family == 6 && m_model >= 5) || m_family >= 7;
    case VendorCentaur:
        return m_family > 5 || (m_family == 5 && m_model >= 8);
    case VendorTransmeta:
        return m_family >= 5;
    default:
        // Vendors without a rule of their own, unknown ones included, depend on the range check in
        // extendedLeafAvailable alone.
        return true;
    }
}

// A leaf must pass two tests: the processor's generation is believed to have extended leaves, and
// the processor itself reports a range that reaches this one.
bool CProcessorInfo::extendedLeafAvailable(platform::CpuidProbe& cpuid, std::uint32_t leaf) const
{
    if (!extendedLeavesConsidered())
        return false;
    platform::CpuidRegisters registers;
    if (!cpuid.execute(kLeafHighestExtended, registers))
        return false;
    constexpr std::uint32_t kLowBits = 0x7FFFFFFF;
    // The top bit is masked from both sides, leaving the position within the extended range. With
    // eax 0x80000004 the last brand leaf passes as 4 <= 4; with 0x80000001 the feature leaf passes
    // and the brand leaves 2 to 4 do not.
    return (leaf & kLowBits) <= (registers.eax & kLowBits);
}

void CProcessorInfo::nameFromTable()
{
    // Handled before the search because a table row has no column for the multiprocessor flag.
    // Without this branch, model 8 would end up as "Unknown K7 family".
    if (m_vendorCode == VendorAmd && m_family == 6 && m_model == 8) {
        m_displayName = QString::fromUtf8(thoroughbredName(m_mpCapable));
        return;
    }
    for (const NameRow& row : kNames) {
        if (row.vendor == m_vendorCode && fits(row.family, m_family) && fits(row.extendedFamily, m_extendedFamily)
            && fits(row.model, m_model)) {
            // A row with a null name still counts as the match: the search ends and the display
            // name is left alone.
            if (row.name)
                m_displayName = QString::fromUtf8(row.name);
            return;
        }
    }
}
