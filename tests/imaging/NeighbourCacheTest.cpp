// The neighbour cache: the shown picture is decoded off the asking thread
// and delivered only for the request asked last; a held picture is exactly
// a fresh decode and is handed out only for the very same version of its
// file; no file is decoded twice for one step; the memory budget keeps large
// pictures out ahead; nothing in it ever makes the interface wait, quitting
// included.
#include "TestPictures.h"
#include "support/GatedDecoder.h"

#include "imaging/CxImage.h"
#include "imaging/NeighbourCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using imaging::DecodedPicture;
using imaging::NeighbourCache;
using namespace std::chrono_literals;

namespace {

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool becomesHeld(const NeighbourCache& cache, const QString& path)
{
    return eventually([&] { return cache.heldPaths().contains(path); });
}

QString writePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = dir.filePath(name);
    picture.save(path, "BMP");
    return path;
}

// The shown picture of path as the holder takes it: back at once when a
// held one serves, else delivered from a thread, waited for here.
struct Shown {
    DecodedPicture picture;
    bool atOnce = false;
    bool delivered = false;
};

// A shown picture asked for, to be taken later.
class PendingShown {
public:
    PendingShown(NeighbourCache& cache, const QString& path)
        : m_later(m_delivery->get_future())
        , m_ready(cache.decodeShown(path, [delivery = m_delivery](DecodedPicture picture) {
            delivery->set_value(std::move(picture));
        }))
    {
    }

    Shown take()
    {
        if (m_ready)
            return {std::move(*m_ready), true, false};
        if (m_later.wait_for(20s) != std::future_status::ready)
            return {};
        return {m_later.get(), false, true};
    }

private:
    std::shared_ptr<std::promise<DecodedPicture>> m_delivery = std::make_shared<std::promise<DecodedPicture>>();
    std::future<DecodedPicture> m_later;
    std::optional<DecodedPicture> m_ready;
};

Shown takeShown(NeighbourCache& cache, const QString& path)
{
    return PendingShown(cache, path).take();
}

// Counts the deliveries a request gets, for requests that must get none.
struct DeliveryCount {
    std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);

    NeighbourCache::Delivery delivery() const
    {
        return [count = count](DecodedPicture) { ++*count; };
    }
};

TEST(NeighbourCache, AHeldPictureIsExactlyAFreshDecode)
{
    NeighbourCache cache;
    int compared = 0;
    for (const QString& path : testpictures::fixtureFiles()) {
        const DecodedPicture fresh = imaging::decodePictureFile(path);
        if (fresh.pixels.isNull())
            continue;
        cache.decodeAhead(path);
        ASSERT_TRUE(becomesHeld(cache, path)) << path.toStdString();
        const Shown shown = takeShown(cache, path);
        EXPECT_TRUE(shown.atOnce) << path.toStdString();
        const DecodedPicture& held = shown.picture;
        EXPECT_EQ(held.pixels, fresh.pixels) << path.toStdString();
        EXPECT_EQ(held.pixels.format(), fresh.pixels.format()) << path.toStdString();
        EXPECT_STREQ(held.formatName, fresh.formatName);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

TEST(NeighbourCache, AFileChangedAfterItsDecodeIsDecodedAfresh)
{
    struct Case {
        const char* name;
        std::function<void(const QTemporaryDir&, const QString&)> change;
        bool shown;
        bool changesPixels;
    };
    const Case cases[] = {
        {"replaced",
         [](const QTemporaryDir& dir, const QString& path) {
             const QString replacement = writePicture(dir, "new.bmp", {20, 20}, Qt::blue);
             std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData());
         },
         true, true},
        {"deleted", [](const QTemporaryDir&, const QString& path) { QFile::remove(path); }, false, false},
        {"touched",
         [](const QTemporaryDir&, const QString& path) {
             const timespec later[2] = {{0, UTIME_OMIT}, {2'000'000'000, 0}};
             ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0);
         },
         true, false},
        // Same size, and the old modification time put back: only the
        // change time tells.
        {"edited in place",
         [](const QTemporaryDir& dir, const QString& path) {
             struct stat before {};
             ::stat(QFile::encodeName(path).constData(), &before);
             QFile source(writePicture(dir, "new.bmp", {20, 20}, Qt::blue));
             QFile target(path);
             source.open(QIODevice::ReadOnly);
             target.open(QIODevice::ReadWrite);
             target.write(source.readAll());
             target.close();
             const timespec old[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0);
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = writePicture(dir, "next.bmp", {20, 20}, Qt::red);
        NeighbourCache cache;
        cache.decodeAhead(path);
        ASSERT_TRUE(becomesHeld(cache, path));
        c.change(dir, path);

        const Shown shown = takeShown(cache, path);
        EXPECT_TRUE(shown.delivered) << "decoded afresh";
        CxImage image;
        image.Adopt(shown.picture);
        EXPECT_EQ(image.IsValid(), c.shown);
        if (c.shown)
            EXPECT_EQ(image.pixels(), imaging::decodePictureFile(path).pixels);
        if (c.changesPixels)
            EXPECT_EQ(image.pixels().pixel(0, 0), QColor(Qt::blue).rgb());
        EXPECT_TRUE(cache.heldPaths().isEmpty());
    }
}

TEST(NeighbourCache, ThePictureJustLeftIsTakenBackAndCloseDropsAll)
{
    QTemporaryDir dir;
    const QString left = writePicture(dir, "a.bmp", {30, 20}, Qt::red);
    const QString ahead = writePicture(dir, "b.bmp", {30, 20}, Qt::green);
    NeighbourCache cache;
    CxImage image;
    image.Adopt(takeShown(cache, left).picture);
    const QImage shown = image.pixels();

    cache.keepLeft(image.Release());
    EXPECT_FALSE(image.IsValid());
    cache.decodeAhead(ahead);
    ASSERT_TRUE(becomesHeld(cache, ahead));
    EXPECT_EQ(cache.heldPaths(), (QStringList{left, ahead}));

    const Shown back = takeShown(cache, left);
    EXPECT_TRUE(back.atOnce);
    image.Adopt(back.picture);
    EXPECT_EQ(image.pixels(), shown);
    // Taking a picture is a step: the neighbour asked for before is stale.
    EXPECT_TRUE(cache.heldPaths().isEmpty());

    cache.keepLeft(image.Release());
    cache.decodeAhead(ahead);
    ASSERT_TRUE(becomesHeld(cache, ahead));
    cache.clear();
    EXPECT_TRUE(cache.heldPaths().isEmpty());
    EXPECT_TRUE(takeShown(cache, left).delivered) << "decoded afresh";
}

TEST(NeighbourCache, TheBudgetKeepsOutWhatWouldPassAQuarterOfTheAvailableMemory)
{
    QTemporaryDir dir;
    // A quarter of this is 40,000 bytes: 10,000 pixels.
    NeighbourCache cache(imaging::decodePictureFile, [] { return std::uint64_t{160'000}; });
    const QString small = writePicture(dir, "small.bmp", {50, 50}, Qt::red);
    const QString large = writePicture(dir, "large.bmp", {101, 100}, Qt::red);

    cache.decodeAhead(small);
    ASSERT_TRUE(becomesHeld(cache, small));

    // The large one is refused from its header, before its pixels exist;
    // the shown picture's own decode, which has no such budget, still
    // decodes it.
    GatedDecoder gate;
    NeighbourCache gated(gate.decoder(), [] { return std::uint64_t{160'000}; });
    gate.open();
    gated.decodeAhead(large);
    ASSERT_TRUE(gate.waitFinished());
    EXPECT_FALSE(gate.lastDecoded());
    EXPECT_TRUE(gated.heldPaths().isEmpty());
    const Shown shown = takeShown(gated, large);
    EXPECT_TRUE(shown.delivered);
    EXPECT_FALSE(shown.picture.pixels.isNull());

    // Nor is a large picture just left kept, nor one that would pass the
    // budget beside what is held.
    CxImage image;
    image.Load(large);
    cache.keepLeft(image.Release());
    image.Load(writePicture(dir, "medium.bmp", {90, 90}, Qt::red));
    cache.keepLeft(image.Release());
    EXPECT_EQ(cache.heldPaths(), QStringList{small});
}

// Memory for the cache's budget, telling when the background decoder has
// asked, which it does once it has taken a neighbour on, and which thread
// that decoder is.
class WatchedMemory {
public:
    explicit WatchedMemory(std::uint64_t bytes) : m_bytes(bytes) {}

    NeighbourCache::MemoryProbe probe() const
    {
        return [state = m_state, bytes = m_bytes, asker = std::this_thread::get_id()] {
            if (std::this_thread::get_id() != asker) {
                std::lock_guard lock(state->mutex);
                state->worker = std::this_thread::get_id();
                state->asked.notify_all();
            }
            return bytes;
        };
    }

    // The background decoder's thread, once it has asked.
    std::optional<std::thread::id> waitAskedByWorker() const
    {
        std::unique_lock lock(m_state->mutex);
        m_state->asked.wait_for(lock, 20s, [&] { return m_state->worker.has_value(); });
        return m_state->worker;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable asked;
        std::optional<std::thread::id> worker;
    };
    std::uint64_t m_bytes;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

TEST(NeighbourCache, WhatIsHeldAndTheFilesBytesCountAgainstTheBudget)
{
    QTemporaryDir dir;
    // A quarter of this is 40,000 bytes; the picture just left holds 10,000.
    constexpr std::uint64_t kMemory = 160'000;
    const QString left = writePicture(dir, "left.bmp", {50, 50}, Qt::red);
    // 400 pixels in a file of 35,000 bytes: its pixels fit, its bytes only
    // without what is held.
    const QString padded = writePicture(dir, "padded.bmp", {20, 20}, Qt::red);
    ASSERT_TRUE(QFile::resize(padded, 35'000));
    ASSERT_FALSE(imaging::decodePictureFile(padded).pixels.isNull());
    struct Case {
        QString path;
        bool decoderRuns;
        bool decodes;
    };
    const Case cases[] = {
        {writePicture(dir, "fits.bmp", {80, 80}, Qt::red), true, true},    // 25,600 bytes beside it
        {writePicture(dir, "alone.bmp", {90, 90}, Qt::red), true, false},  // 32,400: refused from its header
        {padded, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        GatedDecoder gate;
        gate.open();
        WatchedMemory memory(kMemory);
        NeighbourCache cache(gate.decoder(), memory.probe());
        CxImage image;
        image.Load(left);
        cache.keepLeft(image.Release());
        ASSERT_EQ(cache.heldPaths(), QStringList{left});

        cache.decodeAhead(c.path);
        const std::optional<std::thread::id> worker = memory.waitAskedByWorker();
        ASSERT_TRUE(worker);
        // The shown picture waits for the decode ahead of its file if it
        // runs; it is decoded afresh, without the budget, only when that
        // gave nothing.
        const Shown shown = takeShown(cache, c.path);
        EXPECT_FALSE(shown.picture.pixels.isNull());
        EXPECT_EQ(gate.startedOn(*worker), c.decoderRuns ? 1 : 0);
        EXPECT_EQ(gate.started(), (c.decoderRuns ? 1 : 0) + (c.decodes ? 0 : 1));
    }
}

TEST(NeighbourCache, ADecodeOfTheSameFileUnderWayIsWaitedForNotRepeated)
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "next.bmp", {20, 20}, Qt::red);
    GatedDecoder gate;
    NeighbourCache cache(gate.decoder());
    cache.decodeAhead(path);
    ASSERT_TRUE(gate.waitStarted());

    std::thread release([&] {
        std::this_thread::sleep_for(50ms);
        gate.open();
    });
    const Shown shown = takeShown(cache, path);
    release.join();
    EXPECT_TRUE(shown.delivered);
    EXPECT_FALSE(shown.picture.pixels.isNull());
    EXPECT_EQ(gate.started(), 1);
}

TEST(NeighbourCache, TheShownPictureIsDecodedOffTheAskingThreadAndDelivered)
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "shown.bmp", {30, 20}, Qt::blue);
    GatedDecoder gate;
    NeighbourCache cache(gate.decoder());
    auto delivered = std::make_shared<std::promise<DecodedPicture>>();
    // With the decoder held, asking must still come back at once.
    const std::optional<DecodedPicture> ready =
        cache.decodeShown(path, [delivered](DecodedPicture picture) { delivered->set_value(std::move(picture)); });
    EXPECT_FALSE(ready);
    ASSERT_TRUE(gate.waitStarted());
    EXPECT_EQ(gate.startedOn(std::this_thread::get_id()), 0);
    gate.open();
    std::future<DecodedPicture> later = delivered->get_future();
    ASSERT_EQ(later.wait_for(20s), std::future_status::ready);
    const DecodedPicture picture = later.get();
    EXPECT_EQ(picture.pixels, imaging::decodePictureFile(path).pixels);
    EXPECT_STREQ(picture.formatName, "BMP");
}

// Asking again, or cancelling, voids the delivery asked for before, also
// when its decode is already under way: that decode is stopped, or, where it
// cannot stop part way, ends and is dropped. The shown decodes run one after
// another, so once a later one is delivered any earlier delivery would have
// come.
TEST(NeighbourCache, OnlyTheShownPictureAskedForLastIsDelivered)
{
    QTemporaryDir dir;
    const QString first = writePicture(dir, "first.bmp", {20, 20}, Qt::red);
    const QString second = writePicture(dir, "second.bmp", {20, 20}, Qt::blue);
    for (const auto hold : {GatedDecoder::Hold::BeforeDecoding, GatedDecoder::Hold::AfterDecoding}) {
        const bool stoppable = hold == GatedDecoder::Hold::BeforeDecoding;
        for (const bool askAgain : {true, false}) {
            SCOPED_TRACE(std::string(askAgain ? "asked again" : "cancelled") + (stoppable ? ", stoppable" : ", past stopping"));
            GatedDecoder gate(QStringLiteral("first.bmp"), hold);
            NeighbourCache cache(gate.decoder());
            DeliveryCount voided;
            cache.decodeShown(first, voided.delivery());
            ASSERT_TRUE(gate.waitStarted());
            std::optional<PendingShown> instead;
            if (askAgain)
                instead.emplace(cache, second);
            else
                cache.cancelShown();
            // A stoppable decode gives up before the gate opens.
            if (stoppable)
                EXPECT_TRUE(gate.waitStopped());
            gate.open();
            const Shown shown = instead ? instead->take() : takeShown(cache, second);
            EXPECT_TRUE(shown.delivered);
            EXPECT_EQ(shown.picture.pixels.pixel(0, 0), QColor(Qt::blue).rgb());
            EXPECT_EQ(gate.stopped(), stoppable ? 1 : 0);
            EXPECT_EQ(gate.finished(), stoppable ? 0 : 1);
            EXPECT_EQ(*voided.count, 0);
        }
    }
}

// Going away never waits for a decode under way, ahead or shown: it is
// asked to stop, or, past stopping, left to end by itself; a shown one is
// never delivered.
TEST(NeighbourCache, GoingAwayStopsADecodeUnderWayWithoutWaitingForIt)
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "slow.bmp", {20, 20}, Qt::red);
    const struct {
        const char* name;
        std::function<void(NeighbourCache&, const DeliveryCount&)> ask;
    } cases[] = {
        {"ahead", [&](NeighbourCache& cache, const DeliveryCount&) { cache.decodeAhead(path); }},
        {"shown", [&](NeighbourCache& cache, const DeliveryCount& count) {
             cache.decodeShown(path, count.delivery());
         }},
    };
    for (const auto hold : {GatedDecoder::Hold::BeforeDecoding, GatedDecoder::Hold::AfterDecoding}) {
        const bool stoppable = hold == GatedDecoder::Hold::BeforeDecoding;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stoppable ? ", stoppable" : ", past stopping"));
            GatedDecoder gate({}, hold);
            DeliveryCount deliveries;
            {
                NeighbourCache cache(gate.decoder());
                c.ask(cache, deliveries);
                ASSERT_TRUE(gate.waitStarted());
            }
            EXPECT_EQ(gate.finished(), 0);
            if (stoppable)
                EXPECT_TRUE(gate.waitStopped());
            else
                gate.open();
            EXPECT_TRUE(eventually([&] { return gate.finished() + gate.stopped() == 1 && gate.released(); }));
            EXPECT_EQ(*deliveries.count, 0);
        }
    }
}

// The decode ahead stops once its picture is no longer wanted; it goes on
// while it is still the neighbour asked for (see
// ADecodeOfTheSameFileUnderWayIsWaitedForNotRepeated for the shown picture
// waiting for it).
TEST(NeighbourCache, ADecodeAheadNoLongerWantedIsStopped)
{
    QTemporaryDir dir;
    const QString ahead = writePicture(dir, "ahead.bmp", {20, 20}, Qt::red);
    const QString other = writePicture(dir, "other.bmp", {20, 20}, Qt::blue);
    const struct {
        const char* name;
        std::function<void(NeighbourCache&)> leave;
    } cases[] = {
        {"stepped elsewhere", [&](NeighbourCache& cache) { cache.decodeShown(other, [](DecodedPicture) {}); }},
        {"another neighbour", [&](NeighbourCache& cache) { cache.decodeAhead(other); }},
        {"cleared", [&](NeighbourCache& cache) { cache.clear(); }},
        {"the shown picture waiting for it cancelled",
         [&](NeighbourCache& cache) {
             cache.decodeShown(ahead, [](DecodedPicture) {});
             cache.cancelShown();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GatedDecoder gate(QStringLiteral("ahead.bmp"));
        NeighbourCache cache(gate.decoder());
        cache.decodeAhead(ahead);
        ASSERT_TRUE(gate.waitStarted());
        cache.decodeAhead(ahead);
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(gate.stopped(), 0) << "asked for again, it goes on";
        c.leave(cache);
        EXPECT_TRUE(gate.waitStopped());
        EXPECT_EQ(gate.finished(), 0);
        EXPECT_FALSE(cache.heldPaths().contains(ahead));
    }
}

// A file replaced once its decode ahead has read it, and before that decode
// has ended, is shown with its new pixels.
TEST(NeighbourCache, AFileReplacedWhileItsDecodeAheadRunsShowsItsNewPixels)
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "next.bmp", {20, 20}, Qt::red);
    GatedDecoder gate(QStringLiteral("next.bmp"), GatedDecoder::Hold::AfterDecoding);
    NeighbourCache cache(gate.decoder());
    cache.decodeAhead(path);
    ASSERT_TRUE(gate.waitStarted());
    const QString replacement = writePicture(dir, "new.bmp", {20, 20}, Qt::blue);
    ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);

    PendingShown shown(cache, path);
    gate.open();
    const Shown taken = shown.take();
    EXPECT_TRUE(taken.delivered);
    EXPECT_EQ(taken.picture.pixels.pixel(0, 0), QColor(Qt::blue).rgb());
}

// A decode ahead that cannot stop part way, and ends after the user stepped
// elsewhere, is not kept.
TEST(NeighbourCache, ADecodeAheadEndingAfterAStepElsewhereIsNotKept)
{
    QTemporaryDir dir;
    const QString ahead = writePicture(dir, "ahead.bmp", {20, 20}, Qt::red);
    const QString elsewhere = writePicture(dir, "elsewhere.bmp", {20, 20}, Qt::blue);
    GatedDecoder gate(QStringLiteral("ahead.bmp"), GatedDecoder::Hold::AfterDecoding);
    NeighbourCache cache(gate.decoder());
    cache.decodeAhead(ahead);
    ASSERT_TRUE(gate.waitStarted());
    EXPECT_TRUE(takeShown(cache, elsewhere).delivered);
    gate.open();
    ASSERT_TRUE(gate.waitFinished());
    // Kept, it would be held within moments of the decode's end.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_FALSE(cache.heldPaths().contains(ahead));
        std::this_thread::sleep_for(5ms);
    }
}

TEST(NeighbourCache, OnlyRegularFilesAreDecodedAhead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.bmp");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    GatedDecoder gate;
    gate.open();
    NeighbourCache cache(gate.decoder());
    cache.decodeAhead(fifo);
    cache.decodeAhead(dir.path());
    const QString picture = writePicture(dir, "a.bmp", {20, 20}, Qt::red);
    cache.decodeAhead(picture);
    ASSERT_TRUE(becomesHeld(cache, picture));
    EXPECT_EQ(gate.started(), 1);
}

} // namespace
