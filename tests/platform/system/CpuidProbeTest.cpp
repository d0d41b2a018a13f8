/*
 * Compares what the CPUID probe returns with what the kernel prints in /proc/cpuinfo, skipping
 * where the field is missing. On processors other than x86 it checks instead that the probe
 * refuses and leaves the registers as they were.
 */
#include "platform/system/CpuidProbe.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QByteArray cpuinfoField(const char* key)
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The whole key must match after trimming, and the first processor listed answers.
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

#if defined(__i386__) || defined(__x86_64__)

TEST(CpuidProbeTest, VendorLeafMatchesTheKernelsView)
{
    const QByteArray vendor = cpuinfoField("vendor_id");
    if (vendor.isEmpty())
        GTEST_SKIP() << "no vendor_id in /proc/cpuinfo";
    platform::CpuidRegisters registers;
    ASSERT_TRUE(platform::systemCpuidProbe()->execute(0, registers));
    // The vendor name is spread over ebx, edx and ecx in that order, four bytes each; the
    // thirteenth byte ends the string.
    char text[13] = {};
    std::memcpy(text, &registers.ebx, 4);
    std::memcpy(text + 4, &registers.edx, 4);
    std::memcpy(text + 8, &registers.ecx, 4);
    EXPECT_EQ(QByteArray(text), vendor);
    EXPECT_GE(registers.eax, 1u);
}

TEST(CpuidProbeTest, SignatureLeafMatchesTheKernelsFamily)
{
    const QByteArray family = cpuinfoField("cpu family");
    if (family.isEmpty())
        GTEST_SKIP() << "no cpu family in /proc/cpuinfo";
    platform::CpuidRegisters registers;
    ASSERT_TRUE(platform::systemCpuidProbe()->execute(1, registers));
    std::uint32_t shownFamily = (registers.eax >> 8) & 0xF;
    // The extended family counts only when the base field is full: 0x00A20F12 has base 15 and
    // extension 10, which makes family 25.
    if (shownFamily == 0xF)
        shownFamily += (registers.eax >> 20) & 0xFF;
    EXPECT_EQ(shownFamily, family.toUInt());
}

#else

TEST(CpuidProbeTest, EveryProbeFailsAndWritesNothing)
{
    // Four different values, so a write to any register shows.
    const platform::CpuidRegisters untouched{1, 2, 3, 4};
    for (const std::uint32_t leaf : {0u, 1u, 0x80000000u, 0x80000002u}) {
        platform::CpuidRegisters registers = untouched;
        EXPECT_FALSE(platform::systemCpuidProbe()->execute(leaf, registers));
        EXPECT_EQ(registers, untouched);
    }
}

#endif

} // namespace
