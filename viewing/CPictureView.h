#pragma once

#include "viewing/COXScrollWnd.h"
#include "viewing/PictureViewAccessible.h"

#include <QBrush>
#include <QTimer>
#include <optional>

class CxImage;

// Shows the one decoded picture at the current zoom, centred when smaller
// than the window, ringed in black on the button-face colour. It holds the
// picture by reference only; the holder owns it.
//
// No Q_OBJECT on purpose: the view reports COXScrollWnd as its class.
class CPictureView : public COXScrollWnd {
public:
    CPictureView();

    // Names the file whose picture is on its way, until SetPicture or
    // ClearPicture.
    void BeginLoading(const QString& path);
    // Shows image (or nothing for null); true when it has pixel data.
    bool SetPicture(CxImage* image);
    void ClearPicture();
    bool HasPicture() const;
    // What the view shows, for assistive technology.
    ShownPicture shownPicture() const;

    inline static const QSize PageStep{100, 100};
    inline static const QSize LineStep{16, 16};

protected:
    bool OnCreate() override;
    void paintEvent(QPaintEvent* e) override;

private:
    void paintPicture(QPainter& dc, const QRegion& area);
    void announceLater();
    void announce();

    CxImage* m_picture = nullptr;
    QString m_path;
    bool m_loading = false;
    // One open passes through several states in one go (cleared, loading,
    // shown, zoomed); only where it ends is worth saying.
    QTimer m_announcement;
    QString m_announcedName;
    QString m_announcedDescription;
    // The button-face colour of the moment the window was made.
    std::optional<QBrush> m_background;
};
