/*
 * Checks two text helpers with tables. DottedVersion turns a comma-separated version into a dotted
 * one and drops the spaces round its parts; InsertVersion replaces each complete, upper-case
 * @VERSION@ and leaves other text alone.
 */
#include "about/VersionText.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionText, ProductVersionTextBecomesDotted)
{
    const struct {
        const char* text;
        const char* dotted;
    } cases[] = {
        {"1,0,0,3", "1.0.0.3"},
        {"1, 0, 0, 3", "1.0.0.3"},
        {"65535,65535,65535,65535", "65535.65535.65535.65535"},
        {" 2 ,10, 0,1 ", "2.10.0.1"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DottedVersion(QString::fromLatin1(c.text)), QString::fromLatin1(c.dotted)) << c.text;
}

TEST(VersionText, EveryPlaceholderIsReplaced)
{
    // Two placeholders in a row have no character in common, so both are replaced and the versions
    // follow each other without a gap.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"Version @VERSION@", "Version 1.0.0.3"},
        {"@VERSION@ and @VERSION@, again @VERSION@", "1.0.0.3 and 1.0.0.3, again 1.0.0.3"},
        {"@VERSION@@VERSION@", "1.0.0.31.0.0.3"},
        {"no placeholder", "no placeholder"},
        {"@version@ @VERSION", "@version@ @VERSION"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertVersion(QString::fromLatin1(c.text), QStringLiteral("1.0.0.3")), QString::fromLatin1(c.result))
            << c.text;
}

} // namespace
