/*
 * Runs small system programs and checks the verdict on each, then checks that a program outliving
 * its limit does not stay behind as a child of the test process.
 */
#include "platform/ProgramVerdict.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

TEST(ProgramVerdict, ReportsHowTheProgramEnded)
{
    using platform::ProgramVerdict;
    struct Case {
        const char* program;
        QStringList arguments;
        ProgramVerdict verdict;
    };
    // Death by signal counts as failure. In the quoting row the second "sh" becomes $0 and the
    // last argument $1; the test succeeds only if $(id) arrives as plain text.
    const Case cases[] = {
        {"true", {}, ProgramVerdict::Succeeded},
        {"false", {}, ProgramVerdict::Failed},
        {"sh", {"-c", "kill -9 $$"}, ProgramVerdict::Failed},
        {"sh", {"-c", "test \"$1\" = 'a b; $(id)'", "sh", "a b; $(id)"}, ProgramVerdict::Succeeded},
        {"no-such-program-here", {}, ProgramVerdict::NotStarted},
        {"sleep", {"30"}, ProgramVerdict::StillRunning},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::runForVerdict(QString::fromUtf8(c.program), c.arguments, 300), c.verdict) << c.program;
}

TEST(ProgramVerdict, LeavesNoChildOfOursBehind)
{
    platform::runForVerdict(QStringLiteral("sleep"), {QStringLiteral("30")}, 50);
    // The long runner was handed to init; nothing is left for us to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
