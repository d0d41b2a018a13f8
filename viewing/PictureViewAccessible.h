#pragma once

#include <QAccessibleWidget>
#include <QSize>
#include <QString>

class CPictureView;

// What the picture view shows, as assistive technology is told it.
struct ShownPicture {
    enum class State { None, Loading, Shown, Undecodable };

    State state = State::None;
    // The file shown or being opened; empty when the caller named none.
    QString path;
    QSize size;
    int zoom = 100;
};

// The view's accessible name: the file, its size and the zoom, short enough
// to be spoken at every step.
QString SpokenName(const ShownPicture& shown);
// The view's accessible description: where the file lies.
QString SpokenDescription(const ShownPicture& shown);

// The picture view as assistive technology sees it: a graphic named after
// what it shows, read afresh whenever it is asked.
class PictureViewAccessible : public QAccessibleWidget {
public:
    explicit PictureViewAccessible(CPictureView* view);

    QString text(QAccessible::Text t) const override;

private:
    const CPictureView& view() const;
};

// Has Qt describe every picture view with PictureViewAccessible.
void InstallPictureViewAccessibility();
