/*
 * Feeds recorded CPUID answers to the processor identification and checks the name, the vendor
 * text and the leaves that were asked for. A test fills a RecordedCpuid and then constructs a
 * CProcessorInfo from it; the probe runs during construction, so answers and faults must be in
 * place before that line. Afterwards the recorder's list of executed leaves shows whether a leaf
 * was left alone or merely ignored. Tables cover the names, the limits at which extended leaves
 * count, and faults part way. The last test runs the same class on the real processor and compares
 * it with a separately read brand string.
 */
#include "about/CProcessorInfo.h"

#include "FakePlatform.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// As the answer to leaf 0x80000000 this is below both limits that matter here, 1 for the MP flag
// leaf and 4 for the last brand leaf, with or without bit 31.
constexpr std::uint32_t kNoExtendedLeaves = 0;
// Bit 19 is 0x00080000, looked for in EDX of leaf 0x80000001.
constexpr std::uint32_t kMpBit = 1u << 19;

// One processor as its registers describe it, and the name it must get.
struct ProcessorCase {
    // Printed when a row fails and also the key for processorNamed, so each text has to be unique
    // and a renamed row must be renamed there too.
    const char* what;
    // The exact vendor text including padding: "UMC UMC UMC " needs its last space to be
    // recognised.
    const char* vendor;
    std::uint32_t family;
    std::uint32_t model;
    // Kept apart from the family instead of being added to it. Intel family 15 with 1 here is
    // McKinley, with 0 a Pentium 4.
    std::uint32_t extendedFamily;
    // Separates Intel parts that share family 6: model 7 with 0 is a Pentium III named from the
    // table, model 7 with 0xA is a Xeon that shows its brand.
    std::uint32_t extendedModel;
    std::uint32_t highestExtended; // answer of 0x80000000
    // Recorded even when highestExtended stops below 0x80000001, which lets a row show that an
    // out-of-reach flag has no effect.
    std::uint32_t extendedFeatureEdx;
    // A string_view carries its own length, so a brand may begin with zero bytes. As a plain C
    // string, "\0\0 Xeon" would look empty and no brand would be recorded.
    std::string_view brand; // empty: no brand leaves recorded
    // UTF-8, since the names contain signs such as ® and µ; trailing spaces belong to the name and
    // are compared.
    const char* expectedName;
};

// Turns a table row into register answers. The result is returned by value, so each test starts
// with its own list of executed leaves and nothing carries over from another row.
RecordedCpuid recordedProcessor(const ProcessorCase& c)
{
    RecordedCpuid cpuid;
    cpuid.setVendor(c.vendor);
    cpuid.setSignature(c.family, c.model, c.extendedFamily, c.extendedModel);
    cpuid.setHighestExtended(c.highestExtended);
    cpuid.setExtendedFeatures(c.extendedFeatureEdx);
    // Skipping the call leaves the brand leaves unrecorded, which is a different case from
    // recording a brand made of spaces.
    if (!c.brand.empty())
        cpuid.setBrand(c.brand);
    return cpuid;
}

// Many rows work in pairs that differ in one input. The three Thoroughbred rows show it for the MP
// flag: highest leaf 0x80000001 with the bit set gives "Athlon™ MP", the same leaf with the bit
// clear gives "Athlon™ XP", and the bit set behind a highest leaf of 0x80000000 gives "Athlon™ XP"
// again because the flag is out of reach. When adding a rule, add both sides of it.
const ProcessorCase kProcessors[] = {
    // Brand strings and leading spaces.
    {"Intel brand loses leading spaces", "GenuineIntel", 15, 2, 0, 0, 0x80000004, 0,
     "              Intel(R) Pentium(R) 4 CPU 2.40GHz", "Intel(R) Pentium(R) 4 CPU 2.40GHz"},
    {"AMD brand keeps leading spaces", "AuthenticAMD", 6, 8, 0, 0, 0x80000008, 0, "  AMD Athlon(tm) XP 2400+",
     "  AMD Athlon(tm) XP 2400+"},
    {"Intel brand of spaces only is left as read", "GenuineIntel", 15, 4, 0, 0, 0x80000008, 0,
     "                                                ", "                                                "},
    {"Intel brand after leading zero bytes", "GenuineIntel", 15, 3, 0, 0, 0x80000004, 0,
     "\0\0 Xeon"sv, "Xeon"},
    {"K6-2 with brand leaves shows its brand", "AuthenticAMD", 5, 8, 0, 0, 0x80000004, 0,
     "AMD-K6(tm) 3D processor", "AMD-K6(tm) 3D processor"},
    {"K6-2 without brand leaves", "AuthenticAMD", 5, 8, 0, 0, 0x80000001, 0, {}, "K6-2"},
    {"unknown vendor with brand leaves", "HygonGenuine", 15, 0, 9, 0, 0x8000001F, 0,
     "Hygon C86 3185  8-core Processor", "Hygon C86 3185  8-core Processor"},

    // Intel family 6: the P6 generation uses the table, current parts their brand.
    {"Pentium III ignores brand leaves", "GenuineIntel", 6, 8, 0, 0, 0x80000004, 0, "Intel(R) Pentium(R) III CPU",
     "Pentium® III (0.18 µm) With 256 KB On-Die L2 Cache "},
    {"Pentium III 0.25", "GenuineIntel", 6, 7, 0, 0, kNoExtendedLeaves, 0, {}, "Pentium® III (0.25 µm)"},
    {"current Xeon shows its brand", "GenuineIntel", 6, 7, 0, 0xA, 0x80000008, 0, "Intel(R) Xeon(R) Processor",
     "Intel(R) Xeon(R) Processor"},
    {"Intel family 6 model 2", "GenuineIntel", 6, 2, 0, 0, kNoExtendedLeaves, 0, {}, "Unknown P6 family"},

    // The MP flag of extended leaf 0x80000001.
    {"Thoroughbred with MP flag", "AuthenticAMD", 6, 8, 0, 0, 0x80000001, kMpBit, {},
     "Athlon™ MP (Thoroughbred core)"},
    {"Thoroughbred without MP flag", "AuthenticAMD", 6, 8, 0, 0, 0x80000001, 0, {},
     "Athlon™ XP (Thoroughbred core)"},
    {"Thoroughbred whose extended leaves stop below 0x80000001", "AuthenticAMD", 6, 8, 0, 0, 0x80000000, kMpBit,
     {}, "Athlon™ XP (Thoroughbred core)"},
    {"AMD family 6 model 5", "AuthenticAMD", 6, 5, 0, 0, 0x80000001, 0, {}, "Unknown K7 family"},
    {"AMD family 7", "AuthenticAMD", 7, 0, 0, 0, 0x80000001, 0, {}, "Unknown AMD family"},

    // Vendor strings that share a code.
    {"AMD ISBETTER counts as AMD", "AMD ISBETTER", 4, 3, 0, 0, kNoExtendedLeaves, 0, {}, "80486DX2"},
    {"GenuineTMx86 is Transmeta", "GenuineTMx86", 5, 4, 0, 0, 0x80000000, 0, {}, "Crusoe TM3x00 and TM5x00"},
    {"TransmetaCPU is Transmeta", "TransmetaCPU", 6, 0, 0, 0, 0x80000000, 0, {}, "Unknown Transmeta family"},

    // Intel families, family 15 by its extended family.
    {"Intel 386", "GenuineIntel", 3, 0, 0, 0, kNoExtendedLeaves, 0, {}, "Newer i80386 family"},
    {"Intel 486 SX2", "GenuineIntel", 4, 5, 0, 0, kNoExtendedLeaves, 0, {}, "i80486SX2"},
    {"Intel P55C (0.25µm)", "GenuineIntel", 5, 8, 0, 0, kNoExtendedLeaves, 0, {}, "P55C (0.25µm)"},
    {"Intel P54C as model 7", "GenuineIntel", 5, 7, 0, 0, kNoExtendedLeaves, 0, {}, "P54C"},
    {"Intel Merced", "GenuineIntel", 7, 3, 0, 0, kNoExtendedLeaves, 0, {}, "Intel Merced (IA-64)"},
    {"Pentium 4 without brand leaves", "GenuineIntel", 15, 1, 0, 0, 0x80000000, 0, {}, "Pentium® IV (0.18 µm)"},
    {"Pentium 4 model 3", "GenuineIntel", 15, 3, 0, 0, 0x80000000, 0, {}, "Unknown Pentium 4 family"},
    {"McKinley", "GenuineIntel", 15, 0, 1, 0, 0x80000000, 0, {}, "Intel McKinley (IA-64)"},
    {"family 15 with extended family 2 gets no name", "GenuineIntel", 15, 0, 2, 0, 0x80000000, 0, {}, ""},
    {"Intel family 8", "GenuineIntel", 8, 0, 0, 0, kNoExtendedLeaves, 0, {}, "Unknown Intel family"},

    // One row for each remaining vendor.
    {"National Semiconductor", "Geode By NSC", 5, 4, 0, 0, 0x80000000, 0, {}, "Cx486SLC \\ DLC \\ Cx486S A-Step"},
    {"UMC", "UMC UMC UMC ", 4, 2, 0, 0, 0x80000000, 0, {}, "U5S"},
    {"UMC other family", "UMC UMC UMC ", 5, 1, 0, 0, 0x80000000, 0, {}, "Unknown UMC family"},
    {"Cyrix 6x86MX", "CyrixInstead", 6, 0, 0, 0, 0x80000001, 0, {}, "6x86MX"},
    {"Cyrix WinChip", "CyrixInstead", 6, 7, 0, 0, 0x80000000, 0, {}, "WinChip C5B\\C5C Core"},
    {"Cyrix family 6 unknown", "CyrixInstead", 6, 9, 0, 0, 0x80000000, 0, {}, "Unknown 6x86MX\\Cyrix III family"},
    {"NexGen", "NexGenDriven", 5, 0, 0, 0, 0x80000000, 0, {}, "Nx586 or Nx586FPU"},
    {"Centaur", "CentaurHauls", 6, 6, 0, 0, 0x80000000, 0, {}, "VIA Cyrix III - Samuel"},
    {"Centaur family 5 unknown", "CentaurHauls", 5, 5, 0, 0, 0x80000000, 0, {}, "Unknown IDT\\Centaur family"},
    {"Rise", "RiseRiseRise", 5, 2, 0, 0, 0x80000000, 0, {}, "mP6 (0.18 µm)"},
    {"unknown vendor", "VIA VIA VIA ", 6, 15, 0, 0, 0x80000000, 0, {}, "Unknown family"},
};

// Runs every row through the full path from registers to name, with a fresh recorder and a fresh
// object each time.
TEST(CProcessorInfoTest, NamesEachRecordedProcessor)
{
    for (const ProcessorCase& c : kProcessors) {
        // All rows share the same two checks, so without the trace a failure would not tell which
        // processor it belongs to.
        SCOPED_TRACE(c.what);
        RecordedCpuid cpuid = recordedProcessor(c);
        const CProcessorInfo info(cpuid);
        // The name is decoded as UTF-8 and the vendor below as Latin-1: the vendor is twelve raw
        // register bytes, and Latin-1 maps each byte to one character.
        EXPECT_EQ(info.displayName(), QString::fromUtf8(c.expectedName));
        EXPECT_EQ(info.vendorText(), QString::fromLatin1(c.vendor));
    }
}

// Checks that the signature is split into its raw fields. The extended parts are not folded in:
// family stays 15 and not 15 + 10 = 25, model stays 1 and not 0x21.
TEST(CProcessorInfoTest, ReadsTheSignatureFields)
{
    RecordedCpuid cpuid;
    cpuid.setVendor("AuthenticAMD", 0xD);
    // Written as a raw EAX value, so the bit positions are pinned by the number itself and not by
    // setSignature. From the low end: bits 0-3 are 2, bits 4-7 are 1, bits 8-11 are 0xF, bits
    // 16-19 are 2 and bits 20-27 are 0x0A.
    cpuid.leaves[1] = {0x00A20F12, 0, 0, 0}; // family 0xF + 0x0A, model 1 + 0x20, stepping 2
    const CProcessorInfo info(cpuid);
    EXPECT_EQ(info.vendorCode(), CProcessorInfo::VendorAmd);
    EXPECT_EQ(info.family(), 15);
    EXPECT_EQ(info.model(), 1);
    EXPECT_EQ(info.extendedFamily(), 0x0A);
    EXPECT_EQ(info.extendedModel(), 2);
}

// The vendor text must match exactly. Lower case letters, a missing trailing space and an empty
// text all fall through to code 9, the code for an unknown vendor.
TEST(CProcessorInfoTest, VendorCodes)
{
    // The codes are written as numbers, so reordering the enumerators fails here even though code
    // using their names would still compile. Codes 0 and 8 each have two spellings.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"AuthenticAMD", 0}, {"AMD ISBETTER", 0}, {"GenuineIntel", 1}, {"Geode By NSC", 2}, {"UMC UMC UMC ", 3},
        {"CyrixInstead", 4}, {"NexGenDriven", 5}, {"CentaurHauls", 6}, {"RiseRiseRise", 7}, {"GenuineTMx86", 8},
        {"TransmetaCPU", 8}, {"genuineintel", 9}, {"UMC UMC UMC", 9}, {"", 9},
    };
    for (const auto& [vendor, code] : cases)
        EXPECT_EQ(CProcessorInfo::vendorCodeOf(vendor), code) << vendor;
}

// The MP flag is set and within reach, yet an Intel part must not ask for it. Checking the
// executed leaves as well as mpCapable tells "not asked" from "asked and dropped".
TEST(CProcessorInfoTest, IntelNeverAsksForTheMpFlag)
{
    RecordedCpuid cpuid;
    cpuid.setVendor("GenuineIntel");
    cpuid.setSignature(15, 2);
    // High enough for the flag leaf, so only the vendor can be the reason for not reading it, but
    // below 0x80000004, so the name comes from the table.
    cpuid.setHighestExtended(0x80000001);
    cpuid.setExtendedFeatures(kMpBit);
    const CProcessorInfo info(cpuid);
    EXPECT_FALSE(cpuid.wasExecuted(0x80000001));
    EXPECT_FALSE(info.mpCapable());
    EXPECT_EQ(info.displayName(), QString::fromUtf8("Pentium® IV (0.13 µm)"));
}

// Lets a test reuse a row by its description instead of by an index that shifts when rows are
// added. The reference points into the constant table and stays valid for the whole run.
const ProcessorCase& processorNamed(std::string_view what)
{
    for (const ProcessorCase& c : kProcessors) {
        // The string_view on the left makes this a comparison of characters and not of pointers.
        if (what == c.what)
            return c;
    }
    // A mistyped or renamed description ends the test with an exception that names it; returning
    // some default row would let the test pass on the wrong processor.
    throw std::logic_error("no recorded processor is called " + std::string(what));
}

// The chosen row does offer a highest leaf of 0x80000004 and a brand, so the table name alone
// could also come from reading them and throwing them away. The list of executed leaves rules that
// out.
TEST(CProcessorInfoTest, P6GenerationNeverTouchesExtendedLeaves)
{
    RecordedCpuid cpuid = recordedProcessor(processorNamed("Pentium III ignores brand leaves"));
    const CProcessorInfo info(cpuid);
    for (const std::uint32_t leaf : cpuid.executed)
        EXPECT_LT(leaf, 0x80000000u) << std::hex << leaf;
}

// Each vendor trusts the extended leaves only from a certain family and
// model on; below that, leaf 0x80000000 is never even asked and the name
// comes from the table although brand leaves are recorded.
TEST(CProcessorInfoTest, ExtendedLeavesAreConsideredFromEachVendorsBoundary)
{
    struct Case {
        const char* vendor;
        std::uint32_t family;
        std::uint32_t model;
        // True means both that leaf 0x80000000 is asked and that the recorded brand becomes the
        // name.
        bool considered;
    };
    // Rows sit on either side of each limit. AMD starts at family 5 model 6, Centaur at family 5
    // model 8, Transmeta at family 5, and Intel, with no extended model set, at family 15. Cyrix
    // is not a simple "from here on": family 5 starts at model 4, but family 6 starts again at
    // model 5, so 5/4 counts and 6/4 does not. The remaining vendors already count at family 3.
    const Case cases[] = {
        {"AuthenticAMD", 4, 15, false}, {"AuthenticAMD", 5, 5, false}, {"AuthenticAMD", 5, 6, true},
        {"AuthenticAMD", 6, 0, true},
        {"GenuineIntel", 14, 15, false}, {"GenuineIntel", 15, 0, true},
        {"CyrixInstead", 4, 15, false}, {"CyrixInstead", 5, 3, false}, {"CyrixInstead", 5, 4, true},
        {"CyrixInstead", 6, 4, false}, {"CyrixInstead", 6, 5, true}, {"CyrixInstead", 7, 0, true},
        {"CentaurHauls", 4, 15, false}, {"CentaurHauls", 5, 7, false}, {"CentaurHauls", 5, 8, true},
        {"CentaurHauls", 6, 0, true},
        {"GenuineTMx86", 4, 15, false}, {"GenuineTMx86", 5, 0, true}, {"TransmetaCPU", 4, 0, false},
        {"Geode By NSC", 3, 0, true}, {"UMC UMC UMC ", 3, 0, true}, {"NexGenDriven", 3, 0, true},
        {"RiseRiseRise", 3, 0, true}, {"SomeoneElse!", 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " family " + std::to_string(c.family) + " model "
                     + std::to_string(c.model));
        RecordedCpuid cpuid;
        cpuid.setVendor(c.vendor);
        cpuid.setSignature(c.family, c.model);
        // Just enough for the whole brand, so a row that fails to show it was stopped by the
        // vendor's limit and not by the leaf count.
        cpuid.setHighestExtended(0x80000004);
        cpuid.setBrand("Brand Name");
        const CProcessorInfo info(cpuid);
        // The two checks fail for different reasons: the first when the leaf is asked or skipped
        // wrongly, the second when the answer is not used for the name.
        EXPECT_EQ(cpuid.wasExecuted(0x80000000), c.considered);
        // Compared as a boolean because the rows below the limit each get a different table name;
        // here it matters only that it is not the brand.
        EXPECT_EQ(info.displayName() == QStringLiteral("Brand Name"), c.considered);
    }
}

// Bit 31 is cleared on both sides before the highest extended leaf is
// compared, so a part that answers a small number there still counts.
TEST(CProcessorInfoTest, TheHighestExtendedLeafIsComparedWithoutBit31)
{
    struct Case {
        std::uint32_t highest;
        // False means that the table name "K6-2" is expected instead.
        bool brandShown;
    };
    // The limit is 4 once bit 31 is gone. 0x80000003 becomes 3 and fails, 0x00000004 stays 4 and
    // passes, 0xFFFFFFFF becomes 0x7FFFFFFF and passes, and 0x80000000 becomes 0 and fails.
    const Case cases[] = {
        {0x80000004, true}, {0x80000003, false}, {0x00000004, true}, {0x00000003, false},
        {0xFFFFFFFF, true}, {0x7FFFFFFF, true}, {0x80000000, false},
    };
    for (const Case& c : cases) {
        // Appears in decimal in a failure message: 0x80000004 shows as 2147483652.
        SCOPED_TRACE(c.highest);
        RecordedCpuid cpuid;
        cpuid.setVendor("AuthenticAMD");
        // Family 5 model 8 lies above AMD's limit of model 6 and has a table name of its own, so
        // both outcomes give a definite text.
        cpuid.setSignature(5, 8);
        cpuid.setHighestExtended(c.highest);
        cpuid.setBrand("AMD-K6(tm) 3D processor");
        const CProcessorInfo info(cpuid);
        EXPECT_EQ(info.displayName(), c.brandShown ? QStringLiteral("AMD-K6(tm) 3D processor") : QStringLiteral("K6-2"));
    }
}

// Every row of the name table, and each family's "any other model", on a
// processor whose extended leaves stop before the brand string.
TEST(CProcessorInfoTest, NameTableRowByRow)
{
    // The extended family stands before the model here, unlike in ProcessorCase. A row copied from
    // one table to the other needs these two swapped.
    struct Row {
        const char* vendor;
        std::uint32_t family;
        std::uint32_t extendedFamily;
        std::uint32_t model;
        const char* name;
    };
    // {"GenuineIntel", 15, 1, 5} therefore reads family 15, extended family 1, model 5. Most
    // families end with a model that has no entry and expects that family's "Unknown" text; Intel
    // family 15 with extended family 2 expects an empty name instead. Each "\\" is a single
    // backslash in the name.
    const Row rows[] = {
        {"AuthenticAMD", 4, 0, 3, "80486DX2"}, {"AuthenticAMD", 4, 0, 7, "80486DX2 WriteBack"},
        {"AuthenticAMD", 4, 0, 8, "80486DX4"}, {"AuthenticAMD", 4, 0, 9, "80486DX4 WriteBack"},
        {"AuthenticAMD", 4, 0, 14, "5x86"}, {"AuthenticAMD", 4, 0, 15, "5x86WB"},
        {"AuthenticAMD", 4, 0, 10, "Unknown 80486 family"},
        {"AuthenticAMD", 5, 0, 0, "SSA5 (PR75, PR90, PR100)"}, {"AuthenticAMD", 5, 0, 1, "5k86 (PR120, PR133)"},
        {"AuthenticAMD", 5, 0, 2, "5k86 (PR166)"}, {"AuthenticAMD", 5, 0, 3, "5k86 (PR200)"},
        {"AuthenticAMD", 5, 0, 6, "K6 (0.30 µm)"}, {"AuthenticAMD", 5, 0, 7, "K6 (0.25 µm)"},
        {"AuthenticAMD", 5, 0, 8, "K6-2"}, {"AuthenticAMD", 5, 0, 9, "K6-III"},
        {"AuthenticAMD", 5, 0, 13, "K6-2+ or K6-III+ (0.18 µm)"}, {"AuthenticAMD", 5, 0, 4, "Unknown 80586 family"},
        {"AuthenticAMD", 6, 0, 1, "Athlon™ (0.25 µm)"}, {"AuthenticAMD", 6, 0, 2, "Athlon™ (0.18 µm)"},
        {"AuthenticAMD", 6, 0, 3, "Duron™ (SF core)"}, {"AuthenticAMD", 6, 0, 4, "Athlon™ (Thunderbird core)"},
        {"AuthenticAMD", 6, 0, 6, "Athlon™ (Palomino core)"}, {"AuthenticAMD", 6, 0, 7, "Duron™ (Morgan core)"},
        {"AuthenticAMD", 6, 0, 8, "Athlon™ XP (Thoroughbred core)"}, {"AuthenticAMD", 6, 0, 0, "Unknown K7 family"},
        {"AuthenticAMD", 3, 0, 0, "Unknown AMD family"},

        {"GenuineIntel", 3, 0, 5, "Newer i80386 family"},
        {"GenuineIntel", 4, 0, 0, "i80486DX-25/33"}, {"GenuineIntel", 4, 0, 1, "i80486DX-50"},
        {"GenuineIntel", 4, 0, 2, "i80486SX"}, {"GenuineIntel", 4, 0, 3, "i80486DX2"},
        {"GenuineIntel", 4, 0, 4, "i80486SL"}, {"GenuineIntel", 4, 0, 5, "i80486SX2"},
        {"GenuineIntel", 4, 0, 7, "i80486DX2 WriteBack"}, {"GenuineIntel", 4, 0, 8, "i80486DX4"},
        {"GenuineIntel", 4, 0, 9, "i80486DX4 WriteBack"}, {"GenuineIntel", 4, 0, 6, "Unknown 80486 family"},
        {"GenuineIntel", 5, 0, 0, "P5 A-Step"}, {"GenuineIntel", 5, 0, 1, "P5"}, {"GenuineIntel", 5, 0, 2, "P54C"},
        {"GenuineIntel", 5, 0, 7, "P54C"}, {"GenuineIntel", 5, 0, 3, "P24T OverDrive"},
        {"GenuineIntel", 5, 0, 4, "P55C"}, {"GenuineIntel", 5, 0, 8, "P55C (0.25µm)"},
        {"GenuineIntel", 5, 0, 5, "Unknown Pentium® family"},
        {"GenuineIntel", 6, 0, 0, "P6 A-Step"}, {"GenuineIntel", 6, 0, 1, "P6"},
        {"GenuineIntel", 6, 0, 3, "Pentium® II (0.28 µm)"}, {"GenuineIntel", 6, 0, 5, "Pentium® II (0.25 µm)"},
        {"GenuineIntel", 6, 0, 6, "Pentium® II With On-Die L2 Cache"},
        {"GenuineIntel", 6, 0, 7, "Pentium® III (0.25 µm)"},
        {"GenuineIntel", 6, 0, 8, "Pentium® III (0.18 µm) With 256 KB On-Die L2 Cache "},
        {"GenuineIntel", 6, 0, 10, "Pentium® III (0.18 µm) With 1 Or 2 MB On-Die L2 Cache "},
        {"GenuineIntel", 6, 0, 11, "Pentium® III (0.13 µm) With 256 Or 512 KB On-Die L2 Cache "},
        {"GenuineIntel", 6, 0, 2, "Unknown P6 family"},
        {"GenuineIntel", 7, 0, 9, "Intel Merced (IA-64)"},
        {"GenuineIntel", 15, 0, 0, "Pentium® IV (0.18 µm)"}, {"GenuineIntel", 15, 0, 1, "Pentium® IV (0.18 µm)"},
        {"GenuineIntel", 15, 0, 2, "Pentium® IV (0.13 µm)"}, {"GenuineIntel", 15, 0, 3, "Unknown Pentium 4 family"},
        {"GenuineIntel", 15, 1, 5, "Intel McKinley (IA-64)"}, {"GenuineIntel", 15, 2, 0, ""},
        {"GenuineIntel", 8, 0, 0, "Unknown Intel family"},

        {"Geode By NSC", 5, 0, 4, "Cx486SLC \\ DLC \\ Cx486S A-Step"},

        {"UMC UMC UMC ", 4, 0, 1, "U5D"}, {"UMC UMC UMC ", 4, 0, 2, "U5S"},
        {"UMC UMC UMC ", 4, 0, 3, "Unknown UMC family"}, {"UMC UMC UMC ", 5, 0, 1, "Unknown UMC family"},

        {"CyrixInstead", 4, 0, 4, "MediaGX GX, GXm"}, {"CyrixInstead", 4, 0, 9, "5x86"},
        {"CyrixInstead", 4, 0, 1, "Unknown Cx5x86 family"},
        {"CyrixInstead", 5, 0, 2, "Cx6x86"}, {"CyrixInstead", 5, 0, 4, "MediaGX GXm"},
        {"CyrixInstead", 5, 0, 1, "Unknown Cx6x86 family"},
        {"CyrixInstead", 6, 0, 0, "6x86MX"}, {"CyrixInstead", 6, 0, 5, "Cyrix M2 Core"},
        {"CyrixInstead", 6, 0, 6, "WinChip C5A Core"}, {"CyrixInstead", 6, 0, 7, "WinChip C5B\\C5C Core"},
        {"CyrixInstead", 6, 0, 8, "WinChip C5C-T Core"},
        {"CyrixInstead", 6, 0, 1, "Unknown 6x86MX\\Cyrix III family"},
        {"CyrixInstead", 3, 0, 0, "Unknown Cyrix family"},

        {"NexGenDriven", 5, 0, 0, "Nx586 or Nx586FPU"}, {"NexGenDriven", 5, 0, 1, "Unknown NexGen family"},
        {"NexGenDriven", 6, 0, 0, "Unknown NexGen family"},

        {"CentaurHauls", 5, 0, 4, "C6"}, {"CentaurHauls", 5, 0, 8, "C2"}, {"CentaurHauls", 5, 0, 9, "C3"},
        {"CentaurHauls", 5, 0, 1, "Unknown IDT\\Centaur family"},
        {"CentaurHauls", 6, 0, 6, "VIA Cyrix III - Samuel"},
        {"CentaurHauls", 6, 0, 7, "Unknown IDT\\Centaur family"},
        {"CentaurHauls", 4, 0, 0, "Unknown IDT\\Centaur family"},

        {"RiseRiseRise", 5, 0, 0, "mP6 (0.25 µm)"}, {"RiseRiseRise", 5, 0, 2, "mP6 (0.18 µm)"},
        {"RiseRiseRise", 5, 0, 1, "Unknown Rise family"}, {"RiseRiseRise", 6, 0, 0, "Unknown Rise family"},

        {"GenuineTMx86", 5, 0, 4, "Crusoe TM3x00 and TM5x00"}, {"GenuineTMx86", 5, 0, 3, "Unknown Crusoe family"},
        {"GenuineTMx86", 6, 0, 0, "Unknown Transmeta family"},

        {"SomeoneElse!", 6, 0, 0, "Unknown family"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.vendor) + " family " + std::to_string(row.family) + " extended "
                     + std::to_string(row.extendedFamily) + " model " + std::to_string(row.model));
        RecordedCpuid cpuid;
        cpuid.setVendor(row.vendor);
        // setSignature takes the model second and the extended family third, so the row's order is
        // turned round here.
        cpuid.setSignature(row.family, row.model, row.extendedFamily);
        // Reaches the MP flag leaf but not the brand leaves. No flag is recorded, so AMD family 6
        // model 8 expects the XP name.
        cpuid.setHighestExtended(0x80000001);
        const CProcessorInfo info(cpuid);
        EXPECT_EQ(info.displayName(), QString::fromUtf8(row.name));
    }
}

// Models a processor on which the very first CPUID request faults. The object must still be
// constructed, with empty texts and a family of 0.
TEST(CProcessorInfoTest, WithoutTheInstructionNothingIsWritten)
{
    RecordedCpuid cpuid;
    cpuid.setVendor("GenuineIntel");
    cpuid.setSignature(6, 7);
    // The vendor and signature stay recorded behind the fault, so values that show up anyway would
    // mean the probe went on.
    cpuid.faulting = {0};
    const CProcessorInfo info(cpuid);
    // Compares the whole list: leaf 0 is tried once, counts as executed although it faults, and
    // nothing follows it.
    EXPECT_EQ(cpuid.executed, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(info.vendorText().isEmpty());
    EXPECT_TRUE(info.displayName().isEmpty());
    // Leaf 1 would have answered 6.
    EXPECT_EQ(info.family(), 0);
}

// A probe that faults part way keeps what it wrote before the fault, leaves
// the rest as it was, and construction carries on.
TEST(CProcessorInfoTest, ProbeFaultingPartWay)
{
    struct FaultCase {
        const char* what;
        const char* vendor;
        std::uint32_t family, model, highestExtended, extendedFeatureEdx;
        std::string_view brand;
        // Leaves that fault when asked, even though the setters have recorded an answer for them.
        std::set<std::uint32_t> faulting;
        const char* expectedName;
    };
    // Each row loses a different step. Without the signature the family is 0, which no Intel entry
    // matches; without leaf 0x80000000 the brand is not considered; without the flag leaf the MP
    // bit counts as clear. A fault inside the brand is different: the brand route was already
    // chosen, and the table is not used as a fallback.
    const FaultCase cases[] = {
        // Vendor read, signature lost: family stays 0, the table still names it.
        {"signature leaf faults", "GenuineIntel", 6, 7, 0, 0, {}, {1}, "Unknown Intel family"},
        {"highest extended leaf faults", "AuthenticAMD", 5, 8, 0x80000004, 0, "AMD-K6(tm) 3D processor", {0x80000000},
         "K6-2"},
        {"MP flag leaf faults", "AuthenticAMD", 6, 8, 0x80000001, kMpBit, {}, {0x80000001},
         "Athlon™ XP (Thoroughbred core)"},
        // Brand read stops in its second leaf: the name is not written.
        {"brand faults in its second leaf", "AuthenticAMD", 6, 8, 0x80000004, 0, "AMD Athlon(tm) XP 2400+",
         {0x80000003}, ""},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedCpuid cpuid;
        cpuid.setVendor(c.vendor);
        cpuid.setSignature(c.family, c.model);
        cpuid.setHighestExtended(c.highestExtended);
        cpuid.setExtendedFeatures(c.extendedFeatureEdx);
        if (!c.brand.empty())
            cpuid.setBrand(c.brand);
        // Must precede the construction below, which is where the faults happen.
        cpuid.faulting = c.faulting;
        const CProcessorInfo info(cpuid);
        // No row faults on leaf 0, so the vendor is complete in all of them.
        EXPECT_EQ(info.vendorText(), QString::fromLatin1(c.vendor));
        EXPECT_EQ(info.displayName(), QString::fromUtf8(c.expectedName));
    }
}

// Follows a fault in the middle of the brand leaf by leaf: the first part was read, the last is
// not asked for after the fault. The name stays empty although the table has an entry for family
// 15 model 2.
TEST(CProcessorInfoTest, BrandFaultStopsTheProbe)
{
    RecordedCpuid cpuid;
    cpuid.setVendor("GenuineIntel");
    cpuid.setSignature(15, 2);
    cpuid.setHighestExtended(0x80000004);
    cpuid.setBrand("Intel(R) Pentium(R) 4 CPU 2.40GHz");
    cpuid.faulting = {0x80000003};
    const CProcessorInfo info(cpuid);
    EXPECT_TRUE(cpuid.wasExecuted(0x80000002));
    EXPECT_FALSE(cpuid.wasExecuted(0x80000004));
    EXPECT_TRUE(info.displayName().isEmpty());
}

} // namespace

namespace {

// The brand string as the processor answers now. /proc/cpuinfo keeps the name
// the kernel read at boot, which a virtual machine resumed on another host no
// longer matches.
QByteArray brandStringFromProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid_max answers 0 when the leaf range is not supported, so this one comparison
    // covers both a missing range and one that ends before the last brand leaf. Asking for a leaf
    // beyond the highest would return unrelated data.
    if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000004u)
        return {};
    QByteArray brand;
    // Three leaves with four registers of four bytes each make 48 bytes, and they must be taken in
    // ascending order.
    for (unsigned leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
        __cpuid(leaf, eax, ebx, ecx, edx);
        // The text runs through EAX, EBX, ECX, EDX with the lowest byte first. A register value of
        // 0x65746E49 yields 0x49, 0x6E, 0x74, 0x65, which is "Inte".
        for (const unsigned reg : {eax, ebx, ecx, edx})
            for (int byte = 0; byte < 4; ++byte)
                brand.append(static_cast<char>((reg >> (8 * byte)) & 0xffu));
    }
    return brand.left(brand.indexOf('\0')).trimmed();
#else
    // An empty result makes the test below skip instead of fail on other architectures.
    return {};
#endif
}

// This machine's processor is named by its own brand string.
TEST(CProcessorInfoTest, ThisProcessorShowsItsBrandString)
{
    const QByteArray modelName = brandStringFromProcessor();
    if (modelName.isEmpty())
        GTEST_SKIP() << "the processor has no brand string";
    // The real probe takes the place of the recorder; it is kept in a local so that it outlives
    // the object built from it.
    const std::unique_ptr<platform::CpuidProbe> probe = platform::systemCpuidProbe();
    const CProcessorInfo info(*probe);
    // The same three conditions under which the name comes from the table even when a brand
    // exists, as in the row "Pentium III ignores brand leaves". Without this skip such a machine
    // would fail for correct behaviour.
    const bool p6Generation = info.vendorCode() == CProcessorInfo::VendorIntel && info.family() == 6
                              && info.extendedModel() == 0;
    if (p6Generation)
        GTEST_SKIP() << "a P6-generation part is named from the table";
    // Both sides are trimmed because leading spaces are kept for some vendors, as in the "AMD
    // brand keeps leading spaces" row, while the helper always removes them.
    EXPECT_EQ(info.displayName().trimmed().toStdString(), modelName.toStdString());
}

} // namespace
