#pragma once

#include "imaging/AvailableMemory.h"
#include "imaging/PictureDecode.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace imaging {

// The pictures of a folder as the user steps through it. The shown picture
// is decoded on a thread of its own so that the interface keeps answering;
// beside it are held the neighbour ahead, decoded on a background thread at
// lower priority, and the picture just left. A held picture is handed out
// only for the very same version of its file (see FileIdentity), and no file
// is decoded twice for one step. At most two are held, and never more than
// a quarter of the available memory together.
class NeighbourCache {
public:
    using Decoder = std::function<DecodedPicture(const PicturePath& path)>;
    using MemoryProbe = std::function<std::uint64_t()>;
    // Takes the shown picture on the thread that decoded it, with the cache
    // locked: it hands the picture on and calls nothing of the cache.
    using Delivery = std::function<void(DecodedPicture picture)>;

    static constexpr int kMaxHeld = 2;

    explicit NeighbourCache(Decoder decoder = decodePictureFile, MemoryProbe availableMemory = availableMemoryBytes);
    // Returns at once, also while a decode is under way: the decode is asked
    // to stop and ends on its own.
    ~NeighbourCache();
    NeighbourCache(const NeighbourCache&) = delete;
    NeighbourCache& operator=(const NeighbourCache&) = delete;

    // The picture to show for path; asking is a step, which drops what was
    // decoded ahead for other files. A held picture of this very version of
    // the file comes back at once. Otherwise nothing comes back and deliver
    // gets the picture once it is decoded (null pixels when the file does
    // not decode): from the decode ahead of path under way if that gives
    // this version, else from a decode of its own. Asking again, or
    // cancelShown, means the delivery asked for before never comes, and
    // stops its decode (or the decode ahead it waited for) under way.
    std::optional<DecodedPicture> decodeShown(const PicturePath& path, Delivery deliver);
    // The delivery asked for last never comes. A decode for it under way is
    // asked to stop, and so is the decode ahead it waited for.
    void cancelShown();

    // The neighbour to have ready next (empty: none). Replaces the one asked
    // for before, whose decode under way stops; pictures other than it and
    // the one just left are dropped.
    void decodeAhead(const PicturePath& path);
    // Keeps the picture just left, if the budget allows.
    void keepLeft(DecodedPicture picture);
    // Drops everything held and asked for ahead, stops the decode ahead, and
    // hands the freed memory back to the system once no decode runs.
    void clear();

    // The paths of the pictures held now, oldest first.
    QStringList heldPaths() const;

private:
    struct Shared;
    struct ShownRequest;
    static void workAhead(const std::shared_ptr<Shared>& shared);
    static void workShown(const std::shared_ptr<Shared>& shared);
    static bool startThread(std::thread& thread, void (*work)(const std::shared_ptr<Shared>&),
                            const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_aheadWorker;
    std::thread m_shownWorker;
};

} // namespace imaging
