#pragma once

#include "viewing/COXScrollWnd.h"

#include <QBrush>
#include <optional>

class CxImage;

// Shows the one decoded picture at the current zoom, centred when smaller
// than the window, ringed in black on the button-face colour. It holds the
// picture by reference only; the holder owns it.
//
// No Q_OBJECT on purpose: the view reports COXScrollWnd as its class.
class CPictureView : public COXScrollWnd {
public:
    CPictureView() = default;

    // Shows image (or nothing for null); true when it has pixel data.
    bool SetPicture(CxImage* image);
    void ClearPicture();
    bool HasPicture() const;

    inline static const QSize PageStep{100, 100};
    inline static const QSize LineStep{16, 16};

protected:
    bool OnCreate() override;
    void paintEvent(QPaintEvent* e) override;

private:
    void paintPicture(QPainter& dc, const QRegion& area);

    CxImage* m_picture = nullptr;
    // The button-face colour of the moment the window was made.
    std::optional<QBrush> m_background;
};
