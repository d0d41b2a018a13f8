/*
 * Checks that the leading numbers of a kernel release string are parsed, ignoring any suffix.
 */
#include "platform/system/KernelRelease.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelReleaseTest, ReadsTheLeadingNumbers)
{
    using platform::KernelRelease;
    struct Case {
        const char* text;
        bool ok;
        KernelRelease release;
    };
    // Two numbers are required and a missing third reads as 0, so "6.8-rc3" gives 6, 8, 0. A
    // number too large for its field fails the parse.
    const Case cases[] = {
        {"6.1.0-18-amd64", true, {6, 1, 0}},
        {"6.18.44-fc-v1782", true, {6, 18, 44}},
        {"5.15.0", true, {5, 15, 0}},
        {"4.19.300", true, {4, 19, 300}},
        {"6.8", true, {6, 8, 0}},
        {"6.8-rc3", true, {6, 8, 0}},
        {"6.8.", true, {6, 8, 0}},
        {"3.10.0-1160.el7.x86_64", true, {3, 10, 0}},
        {"", false, {}},
        {"6", false, {}},
        {"6.", false, {}},
        {"v6.1.0", false, {}},
        {"99999999999.1.0", false, {}},
    };
    for (const Case& c : cases) {
        // Starting from 7, 7, 7 shows that a failed parse leaves the caller's value alone.
        KernelRelease release{7, 7, 7};
        EXPECT_EQ(platform::parseKernelRelease(c.text, release), c.ok) << c.text;
        const KernelRelease expected = c.ok ? c.release : KernelRelease{7, 7, 7};
        EXPECT_EQ(release, expected) << c.text;
    }
}

} // namespace
