/*
 * Runs CWinVersionInfo on a KernelVersionApi that takes its release from a FixedSystem. The
 * numbers must pass through without yielding an edition name, and a failed release query must fail
 * the identification and leave the version at its defaults.
 */
#include "about/KernelVersionApi.h"

#include "about/CWinVersionInfo.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelVersionApiTest, KernelNumbersNameNoWindows)
{
    FixedSystem system;
    system.release = platform::KernelRelease{6, 1, 76};
    KernelVersionApi api(system);
    CWinVersionInfo info;
    ASSERT_TRUE(info.Identify(api));
    EXPECT_EQ(info.underlying, (CWinVersionInfo::Version{6, 1, 76, CWinVersionInfo::PlatformUnidentified}));
    EXPECT_EQ(info.EditionName(), QString());
    // The major number is in the low byte and the minor in the next: 6 + (1 << 8) = 0x0106.
    EXPECT_EQ(api.GetVersion(), 0x0106u);
}

TEST(KernelVersionApiTest, KernelThatLooksLikeWindowsStillNamesNone)
{
    FixedSystem system;
    system.release = platform::KernelRelease{5, 1, 2600};
    KernelVersionApi api(system);
    CWinVersionInfo info;
    ASSERT_TRUE(info.Identify(api));
    EXPECT_EQ(info.EditionName(), QString());
}

TEST(KernelVersionApiTest, UnreadableReleaseFailsIdentification)
{
    FixedSystem system;
    system.release.reset();
    KernelVersionApi api(system);
    CWinVersionInfo info;
    EXPECT_FALSE(info.Identify(api));
    EXPECT_EQ(info.underlying, CWinVersionInfo::Version{});
}

} // namespace
