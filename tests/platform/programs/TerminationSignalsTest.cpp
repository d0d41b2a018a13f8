/*
 * Raises real signals in the test process and checks that a watcher turns them into a Qt signal
 * delivered by the event loop. Handlers are process-wide, so one watcher holds them at a time.
 */
#include "platform/programs/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

namespace {

bool caught(int signalNumber)
{
    // A null new action makes sigaction report the current handler without changing it.
    struct sigaction current {};
    ::sigaction(signalNumber, nullptr, &current);
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

TEST(TerminationSignals, EachSignalArrivesInTheEventLoopOnceAndTheNextOneIsNotCaught)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        platform::TerminationSignals watcher;
        // Must hold before raise: with the default action the signal would end the test process.
        ASSERT_TRUE(watcher.isWatching());
        QSignalSpy requested(&watcher, &platform::TerminationSignals::terminationRequested);
        ASSERT_EQ(::raise(signalNumber), 0);
        ASSERT_TRUE(requested.wait(5000)) << signalNumber;
        EXPECT_EQ(requested.count(), 1);
        // Either signal gives up both handlers, so a second one of either kind takes its default
        // action.
        EXPECT_FALSE(caught(SIGTERM));
        EXPECT_FALSE(caught(SIGINT));
    }
}

TEST(TerminationSignals, OnlyOneWatchesAtATimeAndLeavingRestoresTheDefault)
{
    {
        platform::TerminationSignals first;
        platform::TerminationSignals second;
        EXPECT_TRUE(first.isWatching());
        EXPECT_FALSE(second.isWatching());
        EXPECT_TRUE(caught(SIGTERM));
    }
    EXPECT_FALSE(caught(SIGTERM));
    EXPECT_FALSE(caught(SIGINT));
}

}  // namespace
