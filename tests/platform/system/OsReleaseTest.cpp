/*
 * Checks how a display name is picked from os-release text: PRETTY_NAME first, then NAME, then the
 * fixed word Linux. The rows also cover quoting, comments, line endings and UTF-8.
 */
#include "platform/system/OsRelease.h"

#include <gtest/gtest.h>

namespace {

TEST(OsReleaseTest, NameFromTheFile)
{
    struct Case {
        const char* what;
        const char* text;
        const char* name;
    };
    // An empty value counts as missing, so PRETTY_NAME="" gives way to NAME. Keys must match in
    // full, which rules out PRETTY_NAME_EXTRA. Backslash escapes are undone in double quotes but
    // kept in single ones.
    const Case cases[] = {
        {"Debian", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME when no PRETTY_NAME", "NAME=Fedora\nVERSION_ID=39\n", "Fedora"},
        {"empty PRETTY_NAME falls to NAME", "PRETTY_NAME=\"\"\nNAME='Arch Linux'\n", "Arch Linux"},
        {"neither key", "ID=custom\n", "Linux"},
        {"empty file", "", "Linux"},
        {"comments and blank lines", "# PRETTY_NAME=\"Not this\"\n\n  PRETTY_NAME=\"Alpine Linux v3.19\"  \n",
         "Alpine Linux v3.19"},
        {"a key that only starts alike", "PRETTY_NAME_EXTRA=\"no\"\nPRETTY_NAME=yes\n", "yes"},
        {"escapes in double quotes", "PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"\n", "Say \"hi\" \\ $HOME"},
        {"backslash in single quotes stays", "PRETTY_NAME='a\\b'\n", "a\\b"},
        {"no final line feed", "PRETTY_NAME=\"openSUSE Tumbleweed\"", "openSUSE Tumbleweed"},
        {"carriage returns", "PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"\r\n", "Ubuntu 22.04.4 LTS"},
        {"UTF-8", "PRETTY_NAME=\"Gentoo Linux – Stable\"\n", "Gentoo Linux – Stable"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::osReleaseName(QByteArray(c.text)).toStdString(), std::string(c.name)) << c.what;
}

} // namespace
