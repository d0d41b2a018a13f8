/*
 * Checks how an Exec line is split into arguments: quotes, escapes, blanks and field codes, with
 * shell syntax passed through as plain text. Broken quoting gives a result that tests false, which
 * differs from a list holding an empty argument.
 */
#include "support/QtPrinting.h"

#include "platform/programs/ExecLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ExecLine, SplitsByTheDesktopEntryQuotingRules)
{
    struct Case {
        const char* exec;
        QStringList arguments;
    };
    const Case cases[] = {
        {"browser --new-window", {"browser", "--new-window"}},
        {"  browser   -a\t-b  ", {"browser", "-a", "-b"}},
        {R"("/opt/My Browser/run" -x)", {"/opt/My Browser/run", "-x"}},
        {R"(run "say \"hi\" \\ \$HOME \`id\`")", {"run", R"(say "hi" \ $HOME `id`)"}},
        {R"(run a"b c"d)", {"run", "ab cd"}},
        {R"(run "")", {"run", ""}},
        {"run 100%% %u", {"run", "100%"}},         // field codes are the caller's
        {"run --icon %i --name=%c", {"run", "--icon", "--name="}},
        {"run $(id) ; `id` | x", {"run", "$(id)", ";", "`id`", "|", "x"}},  // no shell
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::splitExecLine(QString::fromUtf8(c.exec)), c.arguments) << c.exec;
}

TEST(ExecLine, RejectsBrokenQuoting)
{
    // In turn: a quote left open, an escape that the quoting rules do not know, and a backslash
    // with nothing after it.
    for (const char* exec : {R"(run "open)", R"(run "bad \x escape")", R"(run "trailing \)"})
        EXPECT_FALSE(platform::splitExecLine(QString::fromUtf8(exec))) << exec;
}

}  // namespace
