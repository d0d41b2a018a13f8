#include "imaging/NeighbourCache.h"

#include "imaging/DecodeBudget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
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

struct NeighbourCache::Shared {
    Decoder decoder;
    MemoryProbe availableMemory;

    std::mutex mutex;
    std::condition_variable wake;     // the worker: a decode asked for, or stop
    std::condition_variable finished; // the interface: a decode has ended
    std::vector<DecodedPicture> held;
    QString aheadPath;
    QString leftPath;
    std::optional<PicturePath> pending;
    std::optional<QString> running;
    QString awaited;
    bool stopping = false;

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
    bool decoding = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->pending.reset();
        dropped.swap(m_shared->held);
        decoding = m_shared->running.has_value();
    }
    m_shared->wake.notify_all();
    if (!m_worker.joinable())
        return;
    // A decode under way may take long (a huge or slow file): it is left to
    // end by itself, holding only the shared state, which it releases.
    if (decoding)
        m_worker.detach();
    else
        m_worker.join();
}

void NeighbourCache::startWorker()
{
    if (m_worker.joinable())
        return;
    try {
        m_worker = std::thread(work, m_shared);
    } catch (const std::system_error&) {
        // Without a thread nothing is decoded ahead; stepping still works.
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending.reset();
    }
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
        s.dropAllBut(s.leftPath, path, dropped);
        // Only regular files are decoded ahead: anything else is left to the
        // interface's own load, exactly as without this cache.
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
    startWorker();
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

DecodedPicture NeighbourCache::takeReady(const PicturePath& file)
{
    const QString& path = file.name();
    const std::optional<FileIdentity> now = identifyFile(file);
    DecodedPicture ready;
    std::vector<DecodedPicture> dropped;
    std::unique_lock lock(m_shared->mutex);
    Shared& s = *m_shared;
    // A step has happened: what was asked for before is no longer ahead.
    s.aheadPath.clear();
    s.pending.reset();
    if (now && s.running == path) {
        s.awaited = path;
        s.finished.wait(lock, [&] { return s.running != path; });
        s.awaited.clear();
    }
    auto held = std::find_if(s.held.begin(), s.held.end(), [&](const DecodedPicture& p) { return isOf(p, path); });
    if (held != s.held.end()) {
        if (now && held->source == now)
            ready = std::move(*held);
        else
            dropped.push_back(std::move(*held));
        s.held.erase(held);
    }
    s.dropAllBut(s.leftPath, QString(), dropped);
    lock.unlock();
    return ready;
}

void NeighbourCache::clear()
{
    std::vector<DecodedPicture> dropped;
    std::lock_guard lock(m_shared->mutex);
    dropped.swap(m_shared->held);
    m_shared->aheadPath.clear();
    m_shared->leftPath.clear();
    m_shared->pending.reset();
}

QStringList NeighbourCache::heldPaths() const
{
    QStringList paths;
    std::lock_guard lock(m_shared->mutex);
    for (const DecodedPicture& picture : m_shared->held)
        paths.append(picture.source->path);
    return paths;
}

void NeighbourCache::work(const std::shared_ptr<Shared>& shared)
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
        const std::uint64_t heldBefore = s.heldBytes();
        lock.unlock();

        const std::uint64_t budget = s.budget();
        const std::optional<FileIdentity> identity = identifyFile(file);
        DecodedPicture picture;
        // The file is read whole before decoding: it counts against the
        // budget too.
        if (identity && budget > heldBefore && static_cast<std::uint64_t>(identity->size) <= budget - heldBefore) {
            DecodeBudgetScope cap(budget - heldBefore);
            picture = s.decoder(file);
        }

        lock.lock();
        s.running.reset();
        // A picture the interface is waiting for is taken at once, so it
        // is handed over whatever is held; one ahead must fit beside it.
        const bool awaited = path == s.awaited;
        const bool fits = path == s.aheadPath && static_cast<int>(s.held.size()) < kMaxHeld
            && s.heldBytes() + picture.byteCount() <= budget;
        if (!s.stopping && isOf(picture, path) && !picture.pixels.isNull() && (awaited || fits))
            s.held.push_back(std::move(picture));
        s.finished.notify_all();
        if (!picture.pixels.isNull()) {
            // Not kept: freed without holding up the interface.
            lock.unlock();
            picture = DecodedPicture();
            lock.lock();
        }
    }
}

} // namespace imaging
