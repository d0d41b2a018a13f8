#pragma once

#include "imaging/CxImage.h"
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
    void UnloadPicture();

    CPictureView& view() { return m_view; }
    const CPictureView& view() const { return m_view; }
    const CxImage& image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    CxImage m_image{0};
    CPictureView m_view;
    bool m_created = false;
};
