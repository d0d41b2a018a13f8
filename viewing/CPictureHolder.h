#pragma once

#include "imaging/CxImage.h"
#include "imaging/NeighbourCache.h"
#include "viewing/CPictureView.h"

#include <QFrame>
#include <QTimer>

#include <cstdint>
#include <functional>

// Owns the one decoded picture and the view that shows it. The view covers
// the holder's whole client area, inside its sunken one-pixel edge.
//
// No Q_OBJECT: the holder has no class name of its own.
class CPictureHolder : public QFrame {
public:
    static constexpr int ViewId = 100;
    // How long a load may take before the busy cursor says it is under way.
    static constexpr int BusyCursorDelayMs = 200;

    explicit CPictureHolder(imaging::NeighbourCache::Decoder decoder = imaging::decodePictureFile);

    // Creates the window under parent with the control id, then the view;
    // succeeds whatever the view's creation does.
    bool Create(QWidget* parent, int id);
    bool IsCreated() const { return m_created; }

    // Decodes path by content and shows it, then calls loaded. The decode
    // runs off the interface thread, which goes on painting and answering
    // meanwhile; a picture of this very file held ready is shown at once.
    // True always, since a file that does not decode simply leaves the view
    // without a picture.
    bool LoadPictureFile(const QString& path, std::function<void()> loaded = {});
    // Whether a load has begun and its picture is not shown yet.
    bool IsLoading() const { return m_loading; }
    // The file of that load; empty when none runs.
    const QString& LoadingPath() const { return m_loadingPath; }
    // Frees the shown picture, keeping it aside for a step back. A load
    // under way is given up, its decode stopped: loaded is never called.
    void UnloadPicture();
    // Decodes path in the background for the next step (empty: none).
    void DecodeAhead(const QString& path);
    // Drops every picture held beside the shown one.
    void DropDecodedAhead();

    CPictureView& view() { return m_view; }
    const CPictureView& view() const { return m_view; }
    const CxImage& image() const { return m_image; }
    const imaging::NeighbourCache& neighbourCache() const { return m_neighbours; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void pictureDecoded(std::uint64_t load, imaging::DecodedPicture picture);
    void showPicture(imaging::DecodedPicture picture);
    void endLoading();

    imaging::NeighbourCache m_neighbours;
    CxImage m_image{0};
    CPictureView m_view;
    bool m_created = false;
    bool m_loading = false;
    QString m_loadingPath;
    // Counts loads, so that a picture decoded for one given up is not shown.
    std::uint64_t m_load = 0;
    std::function<void()> m_loaded;
    QTimer m_busyCursorDelay;
};
