// The neighbour cache: a held picture is exactly a fresh decode and is handed
// out only for the very same version of its file; the memory budget keeps
// large pictures out; nothing in it ever makes the interface wait, quitting
// included.
#include "TestPictures.h"

#include "imaging/CxImage.h"
#include "imaging/NeighbourCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// The real decoder, held at its start until the test opens the gate, and
// counting its calls. Shared so that a decode left running may outlive the
// test's objects.
class GatedDecoder {
public:
    NeighbourCache::Decoder decoder() const
    {
        return [state = m_state](const imaging::PicturePath& path) {
            {
                std::unique_lock lock(state->mutex);
                ++state->started;
                state->changed.notify_all();
                state->changed.wait_for(lock, 20s, [&] { return state->open; });
            }
            DecodedPicture picture = imaging::decodePictureFile(path);
            std::lock_guard lock(state->mutex);
            ++state->finished;
            state->lastDecoded = !picture.pixels.isNull();
            state->changed.notify_all();
            return picture;
        };
    }

    bool waitStarted() const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, 20s, [&] { return m_state->started > 0; });
    }

    void open() const
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }

    int started() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->started;
    }

    int finished() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->finished;
    }

    bool waitFinished() const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, 20s, [&] { return m_state->finished > 0; });
    }

    // Whether the last decode gave pixels.
    bool lastDecoded() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->lastDecoded;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int started = 0;
        int finished = 0;
        bool lastDecoded = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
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
        const DecodedPicture held = cache.takeReady(path);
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

        CxImage image;
        image.SetNeighbourCache(&cache);
        image.Load(path);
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
    image.SetNeighbourCache(&cache);
    image.Load(left);
    const QImage shown = image.pixels();

    cache.keepLeft(image.Release());
    EXPECT_FALSE(image.IsValid());
    cache.decodeAhead(ahead);
    ASSERT_TRUE(becomesHeld(cache, ahead));
    EXPECT_EQ(cache.heldPaths(), (QStringList{left, ahead}));

    image.Load(left);
    EXPECT_EQ(image.pixels(), shown);
    // Taking a picture is a step: the neighbour asked for before is stale.
    EXPECT_TRUE(cache.heldPaths().isEmpty());

    cache.keepLeft(image.Release());
    cache.decodeAhead(ahead);
    ASSERT_TRUE(becomesHeld(cache, ahead));
    cache.clear();
    EXPECT_TRUE(cache.heldPaths().isEmpty());
    EXPECT_TRUE(cache.takeReady(left).pixels.isNull());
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
    // the interface's own load still decodes it.
    GatedDecoder gate;
    NeighbourCache gated(gate.decoder(), [] { return std::uint64_t{160'000}; });
    gate.open();
    gated.decodeAhead(large);
    ASSERT_TRUE(gate.waitFinished());
    EXPECT_FALSE(gate.lastDecoded());
    EXPECT_TRUE(gated.takeReady(large).pixels.isNull());
    EXPECT_FALSE(imaging::decodePictureFile(large).pixels.isNull());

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
// asked, which it does once it has taken a neighbour on.
class WatchedMemory {
public:
    explicit WatchedMemory(std::uint64_t bytes) : m_bytes(bytes) {}

    NeighbourCache::MemoryProbe probe() const
    {
        return [state = m_state, bytes = m_bytes, asker = std::this_thread::get_id()] {
            if (std::this_thread::get_id() != asker) {
                std::lock_guard lock(state->mutex);
                state->askedByWorker = true;
                state->asked.notify_all();
            }
            return bytes;
        };
    }

    bool waitAskedByWorker() const
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->asked.wait_for(lock, 20s, [&] { return m_state->askedByWorker; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable asked;
        bool askedByWorker = false;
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
        ASSERT_TRUE(memory.waitAskedByWorker());
        // Waits for the decode of the file if it runs.
        const bool taken = !cache.takeReady(c.path).pixels.isNull();
        EXPECT_EQ(gate.started() > 0, c.decoderRuns);
        EXPECT_EQ(gate.lastDecoded(), c.decodes);
        EXPECT_EQ(taken, c.decodes);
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
    const DecodedPicture ready = cache.takeReady(path);
    release.join();
    EXPECT_FALSE(ready.pixels.isNull());
    EXPECT_EQ(gate.started(), 1);
}

TEST(NeighbourCache, GoingAwayDoesNotWaitForADecodeUnderWay)
{
    QTemporaryDir dir;
    const QString path = writePicture(dir, "slow.bmp", {20, 20}, Qt::red);
    GatedDecoder gate;
    {
        NeighbourCache cache(gate.decoder());
        cache.decodeAhead(path);
        ASSERT_TRUE(gate.waitStarted());
    }
    EXPECT_EQ(gate.finished(), 0);
    gate.open();
    EXPECT_TRUE(eventually([&] { return gate.finished() == 1; }));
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
