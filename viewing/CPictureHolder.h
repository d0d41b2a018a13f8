#pragma once

#include "imaging/CxImage.h"
#include "imaging/NeighbourCache.h"
#include "viewing/CPictureView.h"

#include <QFrame>

// Owns the one decoded picture and the view that shows it. The view covers
// the holder's whole client area, inside its sunken one-pixel edge.
//
// No Q_OBJECT: the holder has no class name of its own.
class CPictureHolder : public QFrame {
public:
    static constexpr int ViewId = 100;

    CPictureHolder();

    // Creates the window under parent with the control id, then the view;
    // succeeds whatever the view's creation does.
    bool Create(QWidget* parent, int id);
    bool IsCreated() const { return m_created; }

    // Decodes path by content and shows it; true always, since a file that
    // does not decode simply leaves the view without a picture.
    bool LoadPictureFile(const QString& path);
    // Frees the shown picture, keeping it aside for a step back.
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
    // Before the image, which looks in it, so that it outlives the image.
    imaging::NeighbourCache m_neighbours;
    CxImage m_image{0};
    CPictureView m_view;
    bool m_created = false;
};
