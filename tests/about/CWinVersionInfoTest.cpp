/*
 * Checks how a Windows version is identified and turned into an edition name. The first tests fill
 * a record by hand and ask only for the name; the others script the system's answers, call
 * Identify and then look at the record and the name. The scripts follow the order of the sources:
 * the extended query, then the plain one, whose gaps on NT are filled from the registry, and
 * GetVersion alone on the oldest NT. Two copies of the version run through all of it, one as the
 * program sees it and one for the system underneath, and the name depends on the latter.
 */
#include "about/CWinVersionInfo.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

namespace {

using Version = CWinVersionInfo::Version;

// Builds a record without any query. Only the underlying copy is filled, since that is the one
// EditionName reads; the program copy keeps its default.
CWinVersionInfo record(std::int32_t platform, std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                       std::int32_t productType = CWinVersionInfo::ProductWorkstation, bool personal = false)
{
    CWinVersionInfo info;
    // The platform comes last in Version but first among the parameters.
    info.underlying = {major, minor, build, platform};
    info.productType = productType;
    info.personal = personal;
    return info;
}

TEST(CWinVersionInfoTest, NamingTable)
{
    using W = CWinVersionInfo;
    struct NameCase {
        CWinVersionInfo info;
        const char* expected;
    };
    // Rows mark both ends of each build range. On 9x with a low minor, 950 is plain 95, 951 to
    // 1080 is SP1 and 1081 is OSR2; on 4.10, 1998 is plain 98, 1999 to 2182 is SP1 and 2183 starts
    // SE. On NT 5.1 and 5.2 the personal mark is looked at before the product type, so a server
    // marked personal is still "Windows XP Home". NT 6 and later get no name.
    const NameCase cases[] = {
        {record(W::PlatformWinCE, 3, 0, 0), "Windows CE"},
        {record(W::PlatformWin9x, 4, 0, 950), "Windows 95"},
        // Same build on another minor: rows 3 and 4 need builds above 950 and 1080.
        {record(W::PlatformWin9x, 4, 10, 950), ""},
        {record(W::PlatformWin9x, 4, 0, 951), "Windows 95 SP1"},
        {record(W::PlatformWin9x, 4, 0, 1080), "Windows 95 SP1"},
        {record(W::PlatformWin9x, 4, 3, 1081), "Windows 95 OSR2"},
        {record(W::PlatformWin9x, 4, 10, 1998), "Windows 98"},
        {record(W::PlatformWin9x, 4, 10, 1999), "Windows 98 SP1"},
        {record(W::PlatformWin9x, 4, 10, 2182), "Windows 98 SP1"},
        {record(W::PlatformWin9x, 4, 10, 2183), "Windows 98 SE"},
        {record(W::PlatformWin9x, 4, 10, 2222), "Windows 98 SE"},
        {record(W::PlatformWin9x, 4, 90, 3000), "Windows Me"},
        {record(W::PlatformWinNT, 3, 10, 528), "Windows NT 3.1"},
        {record(W::PlatformWinNT, 3, 50, 807), "Windows NT 3.5"},
        {record(W::PlatformWinNT, 3, 51, 1057), "Windows NT 3.51"},
        {record(W::PlatformWinNT, 4, 0, 1381), "Windows NT 4"},
        {record(W::PlatformWinNT, 5, 0, 2195), "Windows 2000"},
        {record(W::PlatformWinNT, 5, 0, 2195, W::ProductServer), "Windows 2000"},
        {record(W::PlatformWinNT, 5, 1, 2600, W::ProductWorkstation, true), "Windows XP Home"},
        {record(W::PlatformWinNT, 5, 1, 2600, W::ProductServer, true), "Windows XP Home"},
        {record(W::PlatformWinNT, 5, 1, 2600), "Windows XP Professional"},
        {record(W::PlatformWinNT, 5, 2, 3790), "Windows XP Professional"},
        {record(W::PlatformWinNT, 5, 2, 3790, W::ProductServer), "Windows Server 2003"},
        {record(W::PlatformWinNT, 5, 1, 2600, W::ProductServer), "Windows Server 2003"},
        {record(W::PlatformWinNT, 5, 2, 3790, W::ProductDomainController), "Windows Server 2003"},
        {record(W::PlatformWinNT, 6, 0, 6000), ""},
        {record(W::PlatformWinNT, 10, 0, 19045), ""},
        {record(W::PlatformWin3x, 3, 10, 0), ""},
        {record(W::PlatformUnidentified, 5, 1, 2600), ""},
    };
    for (const NameCase& c : cases) {
        const Version& v = c.info.underlying;
        // The rows have no label of their own, so the trace spells out the inputs that choose the
        // name.
        SCOPED_TRACE(testing::Message() << "platform " << v.platform << " " << v.majorVersion << "."
                                        << v.minorVersion << "." << v.buildNumber << " type " << c.info.productType
                                        << (c.info.personal ? " personal" : ""));
        EXPECT_EQ(c.info.EditionName(), QString::fromLatin1(c.expected));
    }
}

// The two copies disagree on purpose: the program copy would give "Windows 95", the underlying one
// has no name. An empty result shows which was used.
TEST(CWinVersionInfoTest, NamingReadsTheUnderlyingCopy)
{
    CWinVersionInfo info = record(CWinVersionInfo::PlatformWin3x, 3, 10, 0);
    info.program = {4, 0, 950, CWinVersionInfo::PlatformWin9x};
    EXPECT_EQ(info.EditionName(), QString());
}

TEST(CWinVersionInfoTest, FailsWithoutKernelModuleOrVersionQueries)
{
    ScriptedWindows noKernel;
    noKernel.kernelModule = false;
    // A complete, valid answer is scripted, so the missing kernel module is the only thing that
    // can make Identify fail.
    noKernel.extended = OsVersionRecordEx{{5, 1, 2600, VER_PLATFORM_WIN32_NT}, 0, VER_NT_WORKSTATION};

    ScriptedWindows bothQueriesFail; // neither record scripted

    // Pointers let the two differently prepared systems share one loop without being copied.
    for (ScriptedWindows* windows : {&noKernel, &bothQueriesFail}) {
        CWinVersionInfo info;
        EXPECT_FALSE(info.Identify(*windows));
        // After a failure both copies must still be in their default state, with nothing half
        // filled in.
        EXPECT_EQ(info.underlying, Version{});
        EXPECT_EQ(info.program, Version{});
    }
}

// Neither record query exists here, so the version comes from the packed GetVersion value and the
// platform is taken to be NT.
TEST(CWinVersionInfoTest, OldestNtHasOnlyGetVersion)
{
    ScriptedWindows windows;
    windows.versionEx = false;
    // The lowest byte 0x03 is the major version and the next, 0x0A, the minor version 10. The
    // 0x1234 above them must not reach the build number, which is expected to be 0.
    windows.packedVersion = 0x12340A03; // high half carries the build on old systems; ignored
    CWinVersionInfo info;
    ASSERT_TRUE(info.Identify(windows));
    const Version expected{3, 10, 0, CWinVersionInfo::PlatformWinNT};
    EXPECT_EQ(info.program, expected);
    EXPECT_EQ(info.underlying, expected);
    EXPECT_EQ(info.EditionName(), QStringLiteral("Windows NT 3.1"));
}

TEST(CWinVersionInfoTest, ExtendedQuery)
{
    struct ExtendedCase {
        const char* what;
        OsVersionRecordEx record;
        std::int32_t platform;
        // Expected after Identify. Rows whose record holds no known type keep ProductWorkstation.
        std::int32_t productType;
        bool personal;
        const char* name;
    };
    // Personal is a single bit among the suite flags: the XP Home row sets a second bit beside it
    // and must still be found, and the server row has another bit only. The 98 SE build 0x040A08AE
    // has the low half 0x08AE, which is 2222 and thus above 2182. Windows CE is named by its
    // platform alone, whatever the version.
    const ExtendedCase cases[] = {
        {"XP Home", {{5, 1, 2600, VER_PLATFORM_WIN32_NT}, VER_SUITE_PERSONAL | 0x0100, VER_NT_WORKSTATION},
         CWinVersionInfo::PlatformWinNT, CWinVersionInfo::ProductWorkstation, true, "Windows XP Home"},
        {"Server 2003", {{5, 2, 3790, VER_PLATFORM_WIN32_NT}, 0x0010, VER_NT_SERVER}, CWinVersionInfo::PlatformWinNT,
         CWinVersionInfo::ProductServer, false, "Windows Server 2003"},
        {"domain controller", {{5, 2, 3790, VER_PLATFORM_WIN32_NT}, 0, VER_NT_DOMAIN_CONTROLLER},
         CWinVersionInfo::PlatformWinNT, CWinVersionInfo::ProductDomainController, false, "Windows Server 2003"},
        {"unknown product type leaves it", {{5, 1, 2600, VER_PLATFORM_WIN32_NT}, 0, 7}, CWinVersionInfo::PlatformWinNT,
         CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        // 98 SE puts 4.10 in the high half of the build number.
        {"98 SE build high half", {{4, 10, 0x040A08AE, VER_PLATFORM_WIN32_WINDOWS}, 0, 0},
         CWinVersionInfo::PlatformWin9x, CWinVersionInfo::ProductWorkstation, false, "Windows 98 SE"},
        {"CE", {{4, 20, 1081, VER_PLATFORM_WIN32_CE}, 0, 0}, CWinVersionInfo::PlatformWinCE,
         CWinVersionInfo::ProductWorkstation, false, "Windows CE"},
        {"unknown platform id", {{6, 1, 76, VER_PLATFORM_LINUX}, 0, 0}, CWinVersionInfo::PlatformUnidentified,
         CWinVersionInfo::ProductWorkstation, false, ""},
    };
    for (const ExtendedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWindows windows;
        windows.extended = c.record;
        // If the plain answer were used after all, 9.9.9 would show up in the comparisons below.
        windows.plain = OsVersionRecord{9, 9, 9, VER_PLATFORM_WIN32_NT}; // must not be asked
        CWinVersionInfo info;
        ASSERT_TRUE(info.Identify(windows));
        // Only the low 16 bits of the build are kept, for every platform. Values such as 2600 pass
        // unchanged, and the 98 SE row loses its high half. Both copies must hold the same result.
        const Version expected{c.record.majorVersion, c.record.minorVersion, c.record.buildNumber & 0xFFFF, c.platform};
        EXPECT_EQ(info.program, expected);
        EXPECT_EQ(info.underlying, expected);
        EXPECT_EQ(info.productType, c.productType);
        EXPECT_EQ(info.personal, c.personal);
        EXPECT_EQ(info.EditionName(), QString::fromLatin1(c.name));
    }
}

// Without the extended record, product type and suites come from two registry values. A missing,
// unknown or unusable value leaves the workstation default and does not make Identify fail.
TEST(CWinVersionInfoTest, PlainQueryOnNtReadsTheRegistry)
{
    // The text before its first zero byte is a valid "ServerNT", so a workstation result proves
    // that the value was refused for its length.
    const QByteArray overlong = QByteArray("ServerNT") + QByteArray(1020, '\0'); // 1029 bytes with its zero
    struct RegistryCase {
        const char* what;
        // Value names with their type and raw bytes. An empty map means that neither value exists.
        std::map<QString, RegistryValue> options;
        std::int32_t productType;
        bool personal;
        const char* name;
    };
    // Both values are compared without regard to case: "SERVERNT" and "personal" count. A suite
    // must match as a whole, so "Personal Edition" does not. The value must also be a
    // multi-string, and its list ends at the first empty entry. The bytes for that row are 10 + 2
    // + 8 + 2 = 22, and the length is given because a constructor without it would stop at the
    // first zero.
    const RegistryCase cases[] = {
        {"no product options", {}, CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        {"WinNT", {{"ProductType", ScriptedWindows::text("WinNT")}}, CWinVersionInfo::ProductWorkstation, false,
         "Windows XP Professional"},
        {"ServerNT in another case", {{"ProductType", ScriptedWindows::text("ServerNT")}},
         CWinVersionInfo::ProductServer, false, "Windows Server 2003"},
        {"LanmanNT", {{"ProductType", ScriptedWindows::text("LanmanNT")}}, CWinVersionInfo::ProductDomainController,
         false, "Windows Server 2003"},
        {"LANSECNT", {{"ProductType", ScriptedWindows::text("LANSECNT")}}, CWinVersionInfo::ProductDomainController,
         false, "Windows Server 2003"},
        {"unknown product type", {{"ProductType", ScriptedWindows::text("Enterprise")}},
         CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        {"product type too long for its buffer", {{"ProductType", {RegistryType::String, overlong}}},
         CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        {"Personal among the suites",
         {{"ProductSuite", ScriptedWindows::strings({"Small Business", "personal", "Terminal Server"})}},
         CWinVersionInfo::ProductWorkstation, true, "Windows XP Home"},
        {"suites without Personal", {{"ProductSuite", ScriptedWindows::strings({"Enterprise", "Personal Edition"})}},
         CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        {"ProductSuite stored as a plain string", {{"ProductSuite", ScriptedWindows::text("Personal")}},
         CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        {"Personal after an empty string is past the end",
         {{"ProductSuite", {RegistryType::MultiString, QByteArray("Enterprise\0\0Personal\0\0", 22)}}},
         CWinVersionInfo::ProductWorkstation, false, "Windows XP Professional"},
        {"server with Personal suite",
         {{"ProductType", ScriptedWindows::text("SERVERNT")}, {"ProductSuite", ScriptedWindows::strings({"Personal"})}},
         CWinVersionInfo::ProductServer, true, "Windows XP Home"},
    };
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWindows windows;
        // Only the plain record is set, so the extended query has no answer and Identify has to
        // fall back.
        windows.plain = OsVersionRecord{5, 1, 2600, VER_PLATFORM_WIN32_NT};
        windows.productOptions = c.options;
        CWinVersionInfo info;
        ASSERT_TRUE(info.Identify(windows));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(info.underlying, (Version{5, 1, 2600, CWinVersionInfo::PlatformWinNT}));
        EXPECT_EQ(info.productType, c.productType);
        EXPECT_EQ(info.personal, c.personal);
        EXPECT_EQ(info.EditionName(), QString::fromLatin1(c.name));
    }
}

// Covers the plain query away from NT: masking of the build on 9x, CE, an unknown platform id, and
// the one case in which the two copies differ.
TEST(CWinVersionInfoTest, PlainQueryOtherPlatforms)
{
    struct PlainCase {
        const char* what;
        OsVersionRecord record;
        // What the program itself runs on; equal to the underlying system except in the Win32s
        // row.
        Version program;
        Version underlying;
        const char* name;
    };
    using W = CWinVersionInfo;
    // In the 95 row the low half 0x03B6 is 950. For Win32s the program copy keeps the reported
    // 1.30.166 but is marked as 9x, while the underlying copy is a fixed 3.10 with build 0, not
    // taken from the record. That platform has no edition name, so the text is empty.
    const PlainCase cases[] = {
        {"95", {4, 0, 0x040003B6 /* 4.0.950 */, VER_PLATFORM_WIN32_WINDOWS}, {4, 0, 950, W::PlatformWin9x},
         {4, 0, 950, W::PlatformWin9x}, "Windows 95"},
        {"CE", {3, 0, 126, VER_PLATFORM_WIN32_CE}, {3, 0, 126, W::PlatformWinCE}, {3, 0, 126, W::PlatformWinCE},
         "Windows CE"},
        // A 32-bit program on Windows 3.1 sees a 9x system above 16-bit Windows.
        {"Win32s", {1, 30, 166, VER_PLATFORM_WIN32s}, {1, 30, 166, W::PlatformWin9x}, {3, 10, 0, W::PlatformWin3x}, ""},
        {"unknown id", {7, 0, 1, 9}, {7, 0, 1, W::PlatformUnidentified}, {7, 0, 1, W::PlatformUnidentified}, ""},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedWindows windows;
        windows.plain = c.record;
        // Both values would change the result if they were read, to a server and to personal, so
        // the defaults below show that the registry had no influence.
        windows.productOptions = {{"ProductType", ScriptedWindows::text("ServerNT")},
                                  {"ProductSuite", ScriptedWindows::strings({"Personal"})}};
        CWinVersionInfo info;
        ASSERT_TRUE(info.Identify(windows));
        EXPECT_EQ(info.program, c.program);
        EXPECT_EQ(info.underlying, c.underlying);
        // The registry is only read on NT.
        EXPECT_EQ(info.productType, CWinVersionInfo::ProductWorkstation);
        EXPECT_FALSE(info.personal);
        EXPECT_EQ(info.EditionName(), QString::fromLatin1(c.name));
    }
}

} // namespace
