#include "imaging/NeighbourCache.h"

#include "imaging/DecodeBudget.h"
#include "imaging/DecodeStop.h"
#include "imaging/FreeMemory.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace imaging {

namespace {

// Below the interface thread, which keeps its share of the processor while a
// neighbour decodes beside it.
constexpr int kBackgroundNice = 10;

bool isOf(const DecodedPicture& picture, const QString& path)
{
    return picture.source && picture.source->path == path;
}

} // namespace

struct NeighbourCache::ShownRequest {
    PicturePath file;
    // The version of the file when it was asked for: a picture decoded
    // ahead is taken only if it is of this one.
    std::optional<FileIdentity> version;
    Delivery deliver;
    std::uint64_t number = 0;
};

struct NeighbourCache::Shared {
    Decoder decoder;
    MemoryProbe availableMemory;

    std::mutex mutex;
    std::condition_variable wake;      // the ahead worker: a decode asked for, or stop
    std::condition_variable shownWake; // the shown worker: a decode asked for, or stop
    std::vector<DecodedPicture> held;
    QString aheadPath;
    QString leftPath;
    std::optional<PicturePath> pending;
    std::optional<QString> running;
    // The shown picture asked for last, either queued for the shown worker
    // or waiting for the decode ahead of its file; every request before it
    // is void.
    std::uint64_t shownNumber = 0;
    std::optional<ShownRequest> shownQueued;
    std::optional<ShownRequest> shownAwaiting;
    bool shownRunning = false;
    bool stopping = false;
    // Raised to stop the decode under way on each worker; lowered by the
    // worker as it starts the next.
    StopFlag aheadStop{false};
    StopFlag shownStop{false};
    // Set once everything was dropped: memory goes back to the system as
    // soon as no decode runs any more.
    bool trimWhenIdle = false;

    std::uint64_t budget() const { return availableMemory() / 4; }

    std::uint64_t heldBytes() const
    {
        std::uint64_t total = 0;
        for (const DecodedPicture& picture : held)
            total += picture.byteCount();
        return total;
    }

    // Moves every held picture not of the given paths into dropped, for the
    // caller to free after unlocking.
    void dropAllBut(const QString& first, const QString& second, std::vector<DecodedPicture>& dropped)
    {
        auto keep = std::stable_partition(held.begin(), held.end(), [&](const DecodedPicture& picture) {
            return (!first.isEmpty() && isOf(picture, first)) || (!second.isEmpty() && isOf(picture, second));
        });
        std::move(keep, held.end(), std::back_inserter(dropped));
        held.erase(keep, held.end());
    }

    // Every request for the shown picture before now is void, and the
    // decode for one under way stops.
    void voidShown()
    {
        ++shownNumber;
        shownQueued.reset();
        shownAwaiting.reset();
        shownStop = true;
    }

    // The decode ahead under way stops unless it is still the neighbour
    // asked for, or the shown picture waits for it.
    void stopUnwantedAhead()
    {
        const bool awaited = shownAwaiting && running == shownAwaiting->file.name();
        if (running && *running != aheadPath && !awaited)
            aheadStop = true;
    }

    bool idle() const { return !running && !pending && !shownRunning && !shownQueued; }

    // True once, when memory was to go back to the system and no decode
    // holds any more of it.
    bool takeTrimWhenIdle()
    {
        return idle() && std::exchange(trimWhenIdle, false);
    }

    // After a worker's decode, with the lock held: a picture not handed on
    // is freed without holding up the interface, and memory goes back to
    // the system once everything was dropped.
    void finishDecode(std::unique_lock<std::mutex>& lock, DecodedPicture& picture)
    {
        const bool trim = takeTrimWhenIdle();
        if (picture.pixels.isNull() && !trim)
            return;
        lock.unlock();
        picture = DecodedPicture();
        if (trim)
            returnFreeMemory();
        lock.lock();
    }

    void queueShown(ShownRequest request)
    {
        shownQueued = std::move(request);
        shownWake.notify_one();
    }
};

NeighbourCache::NeighbourCache(Decoder decoder, MemoryProbe availableMemory)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->decoder = std::move(decoder);
    m_shared->availableMemory = std::move(availableMemory);
}

NeighbourCache::~NeighbourCache()
{
    std::vector<DecodedPicture> dropped;
    bool decodingAhead = false;
    bool decodingShown = false;
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        s.stopping = true;
        s.pending.reset();
        s.voidShown();
        s.aheadStop = true;
        dropped.swap(s.held);
        decodingAhead = s.running.has_value();
        decodingShown = s.shownRunning;
    }
    m_shared->wake.notify_all();
    m_shared->shownWake.notify_all();
    // A decode under way may take long (a huge or slow file): it is left to
    // end by itself, holding only the shared state, which it releases.
    for (auto [worker, decoding] : {std::pair{&m_aheadWorker, decodingAhead}, std::pair{&m_shownWorker, decodingShown}}) {
        if (!worker->joinable())
            continue;
        if (decoding)
            worker->detach();
        else
            worker->join();
    }
}

bool NeighbourCache::startThread(std::thread& thread, void (*work)(const std::shared_ptr<Shared>&),
                                 const std::shared_ptr<Shared>& shared)
{
    if (thread.joinable())
        return true;
    // Started from the interface thread, whose priority a thread inherits.
    try {
        thread = std::thread(work, shared);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::optional<DecodedPicture> NeighbourCache::decodeShown(const PicturePath& file, Delivery deliver)
{
    const QString& path = file.name();
    const std::optional<FileIdentity> now = identifyFile(file);
    const bool threaded = startThread(m_shownWorker, workShown, m_shared);
    std::optional<DecodedPicture> ready;
    std::vector<DecodedPicture> dropped;
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        // A step has happened: what was asked for before is no longer ahead.
        s.aheadPath.clear();
        s.pending.reset();
        s.voidShown();
        s.trimWhenIdle = false;
        auto held = std::find_if(s.held.begin(), s.held.end(), [&](const DecodedPicture& p) { return isOf(p, path); });
        if (held != s.held.end()) {
            if (now && held->source == now)
                ready = std::move(*held);
            else
                dropped.push_back(std::move(*held));
            s.held.erase(held);
        }
        s.dropAllBut(s.leftPath, QString(), dropped);
        if (!ready && threaded) {
            ShownRequest request{file, now, std::move(deliver), s.shownNumber};
            // The decode ahead of this very file is not repeated: its
            // picture is handed over when it ends.
            if (now && s.running == path)
                s.shownAwaiting = std::move(request);
            else
                s.queueShown(std::move(request));
            s.stopUnwantedAhead();
            return std::nullopt;
        }
        s.stopUnwantedAhead();
    }
    // Without a thread of its own the shown picture is decoded here.
    if (!ready)
        ready = m_shared->decoder(file);
    return ready;
}

void NeighbourCache::cancelShown()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->voidShown();
    m_shared->stopUnwantedAhead();
}

void NeighbourCache::decodeAhead(const PicturePath& file)
{
    const QString& path = file.name();
    const std::optional<FileIdentity> now = path.isEmpty() ? std::nullopt : identifyFile(file);
    std::vector<DecodedPicture> dropped;
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        s.aheadPath = path;
        s.pending.reset();
        s.trimWhenIdle = false;
        s.stopUnwantedAhead();
        s.dropAllBut(s.leftPath, path, dropped);
        // Only regular files are decoded ahead: anything else is left to the
        // shown picture's own decode, exactly as without this cache.
        if (!now || s.running == path)
            return;
        auto ready = std::find_if(s.held.begin(), s.held.end(), [&](const DecodedPicture& p) { return isOf(p, path); });
        if (ready != s.held.end()) {
            if (ready->source == now)
                return;
            dropped.push_back(std::move(*ready));
            s.held.erase(ready);
        }
        s.pending = file;
    }
    if (!startThread(m_aheadWorker, workAhead, m_shared)) {
        // Without a thread nothing is decoded ahead; stepping still works.
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending.reset();
        return;
    }
    m_shared->wake.notify_one();
}

void NeighbourCache::keepLeft(DecodedPicture picture)
{
    if (!picture.source || picture.pixels.isNull())
        return;
    const std::uint64_t budget = m_shared->budget();
    std::vector<DecodedPicture> dropped;
    std::lock_guard lock(m_shared->mutex);
    Shared& s = *m_shared;
    s.leftPath = picture.source->path;
    auto older = std::find_if(s.held.begin(), s.held.end(), [&](const DecodedPicture& p) { return isOf(p, s.leftPath); });
    if (older != s.held.end()) {
        dropped.push_back(std::move(*older));
        s.held.erase(older);
    }
    // The picture just left still counts as shown until the next one is
    // taken, which trims what is held back to two.
    if (s.heldBytes() + picture.byteCount() <= budget)
        s.held.push_back(std::move(picture));
}

void NeighbourCache::clear()
{
    std::vector<DecodedPicture> dropped;
    bool trimNow = false;
    {
        std::lock_guard lock(m_shared->mutex);
        Shared& s = *m_shared;
        dropped.swap(s.held);
        s.aheadPath.clear();
        s.leftPath.clear();
        s.pending.reset();
        s.stopUnwantedAhead();
        s.trimWhenIdle = true;
        trimNow = s.takeTrimWhenIdle();
    }
    dropped.clear();
    // Otherwise the last decode to end does it.
    if (trimNow)
        returnFreeMemory();
}

QStringList NeighbourCache::heldPaths() const
{
    QStringList paths;
    std::lock_guard lock(m_shared->mutex);
    for (const DecodedPicture& picture : m_shared->held)
        paths.append(picture.source->path);
    return paths;
}

void NeighbourCache::workAhead(const std::shared_ptr<Shared>& shared)
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.stopping || s.pending; });
        if (s.stopping)
            return;
        const PicturePath file = *s.pending;
        const QString& path = file.name();
        s.pending.reset();
        s.running = path;
        s.aheadStop = false;
        const std::uint64_t heldBefore = s.heldBytes();
        lock.unlock();

        const std::uint64_t budget = s.budget();
        const std::optional<FileIdentity> identity = identifyFile(file);
        DecodedPicture picture;
        // The file is read whole before decoding: it counts against the
        // budget too.
        if (identity && budget > heldBefore && static_cast<std::uint64_t>(identity->size) <= budget - heldBefore) {
            DecodeBudgetScope cap(budget - heldBefore);
            DecodeStopScope stop(s.aheadStop);
            picture = s.decoder(file);
        }

        lock.lock();
        s.running.reset();
        if (s.shownAwaiting && s.shownAwaiting->file.name() == path) {
            // The shown picture waited for this decode. Another version of
            // the file, or none (too large for the budget), is decoded
            // afresh by the shown worker.
            ShownRequest request = std::move(*s.shownAwaiting);
            s.shownAwaiting.reset();
            if (!picture.pixels.isNull() && picture.source == request.version)
                request.deliver(std::move(picture));
            else
                s.queueShown(std::move(request));
        } else if (!s.stopping && isOf(picture, path) && !picture.pixels.isNull() && path == s.aheadPath
                   && static_cast<int>(s.held.size()) < kMaxHeld && s.heldBytes() + picture.byteCount() <= budget) {
            s.held.push_back(std::move(picture));
        }
        s.finishDecode(lock, picture);
    }
}

void NeighbourCache::workShown(const std::shared_ptr<Shared>& shared)
{
    Shared& s = *shared;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.shownWake.wait(lock, [&] { return s.stopping || s.shownQueued; });
        if (s.stopping)
            return;
        ShownRequest request = std::move(*s.shownQueued);
        s.shownQueued.reset();
        s.shownRunning = true;
        s.shownStop = false;
        lock.unlock();

        DecodedPicture picture;
        {
            DecodeStopScope stop(s.shownStop);
            picture = s.decoder(request.file);
        }

        lock.lock();
        s.shownRunning = false;
        if (!s.stopping && request.number == s.shownNumber)
            request.deliver(std::move(picture));
        s.finishDecode(lock, picture);
    }
}

} // namespace imaging

