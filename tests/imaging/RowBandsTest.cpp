// Passes split over a picture's rows: every row exactly once, failures
// carried back to the caller, and a band-converted decode with each row in
// its place.
#include "TestPictures.h"

#include "imaging/Readers.h"
#include "imaging/RowBands.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

TEST(RowBands, EveryRowOnceWhateverTheSize)
{
    struct Case {
        int width, height;
    };
    // Tiny, one row, wide and short, tall and narrow, and sizes that do not
    // split evenly between cores.
    for (const Case c : {Case{1, 1}, Case{4000, 1}, Case{3, 2000}, Case{2000, 1501}, Case{1023, 1023}, Case{6000, 7}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(c.height));
        imaging::forEachRowBand(c.width, c.height, [&](int first, int rows) {
            for (int y = first; y < first + rows; ++y)
                ++visits[static_cast<std::size_t>(y)];
        });
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(visits[static_cast<std::size_t>(y)].load(), 1) << "row " << y;
    }
}

// The helpers serve every caller at once (the view drawing while the cache
// decodes): each call still gets each of its rows exactly once, and returns
// only after a helper's slower band is done.
TEST(RowBands, CallersAtOnceEachGetTheirOwnRows)
{
    constexpr int kHeight = 1500;
    std::vector<std::thread> callers;
    std::atomic<int> wrongRows{0};
    for (int caller = 0; caller < 4; ++caller) {
        callers.emplace_back([&wrongRows] {
            const std::thread::id callerThread = std::this_thread::get_id();
            for (int call = 0; call < 10; ++call) {
                std::vector<std::atomic<int>> visits(kHeight);
                imaging::forEachRowBand(2000, kHeight, [&](int first, int rows) {
                    const bool helper = std::this_thread::get_id() != callerThread;
                    std::this_thread::sleep_for(std::chrono::milliseconds(helper ? 3 : 1));
                    for (int y = first; y < first + rows; ++y)
                        ++visits[static_cast<std::size_t>(y)];
                });
                for (const std::atomic<int>& visit : visits)
                    wrongRows += visit.load() != 1;
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrongRows.load(), 0);
}

TEST(RowBands, LargePictureSharedBetweenCores)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core";
    std::atomic<int> bands{0};
    imaging::forEachRowBand(2000, 1500, [&](int, int) { ++bands; });
    EXPECT_GE(bands.load(), 2);
}

TEST(RowBands, NothingToDoForAnEmptyPicture)
{
    int calls = 0;
    imaging::forEachRowBand(0, 100, [&](int, int) { ++calls; });
    imaging::forEachRowBand(100, 0, [&](int, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// A failure in any band, the caller's or a helper's, reaches the caller
// after every band has ended.
TEST(RowBands, FailureInAnyBandReachesTheCaller)
{
    for (const int failingRow : {0, 1999}) {
        std::atomic<int> bands{0};
        std::atomic<int> finished{0};
        EXPECT_THROW(imaging::forEachRowBand(2000, 2000,
                                             [&](int first, int rows) {
                                                 ++bands;
                                                 if (failingRow >= first && failingRow < first + rows)
                                                     throw std::runtime_error("band failed");
                                                 ++finished;
                                             }),
                     std::runtime_error)
            << "row " << failingRow;
        EXPECT_EQ(finished.load(), bands.load() - 1);
    }
}

// From a thread at nice +10 (as the background decoder runs), runs the
// process's first large job and exits 0 when every helper that took a band
// ran at the process's own nice value.
[[noreturn]] void exitWithHelpersPriority()
{
    const int processNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));  // the main thread's
    std::mutex lock;
    std::vector<int> helperNices;
    std::thread background([&] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), processNice + 10);
        const std::thread::id caller = std::this_thread::get_id();
        imaging::forEachRowBand(2000, 1500, [&](int, int) {
            // Slow enough bands that helpers wake and take some.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (std::this_thread::get_id() != caller) {
                const std::lock_guard<std::mutex> hold(lock);
                helperNices.push_back(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
            }
        });
    });
    background.join();
    bool normal = !helperNices.empty();
    for (const int nice : helperNices) {
        std::fprintf(stderr, "helper band at nice %d, process at %d\n", nice, processNice);
        normal = normal && nice == processNice;
    }
    std::exit(normal ? 0 : 1);
}

// The helpers serve the interface too: started by a background caller,
// they must not keep its low priority. In a fresh process of its own, so
// no earlier test has started them.
TEST(RowBands, HelpersRunAtTheProcessPriorityWhoeverCallsFirst)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithHelpersPriority(), testing::ExitedWithCode(0), "");
}

// 1024 x 512 grey, row y at level y / 2: converted in one band per core.
TEST(RowBands, Jpeg2000RowsLandInTheirBands)
{
    const std::vector<std::uint8_t> bytes = testpictures::readBytes(testpictures::dataPath(QStringLiteral("library/j2k_rows.j2k")));
    QImage picture;
    ASSERT_EQ(imaging::readJpeg2000CodeStream(bytes, picture), imaging::DecodeStatus::Ok);
    ASSERT_EQ(picture.size(), QSize(1024, 512));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const int level = y / 2;
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(row[x], qRgb(level, level, level)) << x << ", " << y;
    }
}

} // namespace
