#pragma once

#include "imaging/AvailableMemory.h"
#include "imaging/PictureDecode.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace imaging {

// Pictures held beside the shown one so that stepping through a folder does
// not wait: the neighbour ahead, decoded on a background thread at lower
// priority, and the picture just left. A held picture is handed out only for
// the very same version of its file (see FileIdentity). At most two are held,
// and never more than a quarter of the available memory together.
class NeighbourCache {
public:
    using Decoder = std::function<DecodedPicture(const PicturePath& path)>;
    using MemoryProbe = std::function<std::uint64_t()>;

    static constexpr int kMaxHeld = 2;

    explicit NeighbourCache(Decoder decoder = decodePictureFile, MemoryProbe availableMemory = availableMemoryBytes);
    // Returns at once, also while a decode is under way: the decode finishes
    // on its own and its picture is dropped.
    ~NeighbourCache();
    NeighbourCache(const NeighbourCache&) = delete;
    NeighbourCache& operator=(const NeighbourCache&) = delete;

    // The neighbour to have ready next (empty: none). Replaces the one asked
    // for before; pictures other than it and the one just left are dropped.
    void decodeAhead(const PicturePath& path);
    // Keeps the picture just left, if the budget allows.
    void keepLeft(DecodedPicture picture);
    // The held picture of path if the file is still the version it was
    // decoded from; waits for a decode of path already under way. Null pixels
    // when there is none.
    DecodedPicture takeReady(const PicturePath& path);
    // Drops everything held and asked for.
    void clear();

    // The paths of the pictures held now, oldest first.
    QStringList heldPaths() const;

private:
    struct Shared;
    static void work(const std::shared_ptr<Shared>& shared);
    void startWorker();

    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};

} // namespace imaging
