#pragma once

#include "platform/display/QtScreenDisplayModes.h"

#include <memory>

typedef struct _XDisplay Display;

namespace platform {

// An X server without RandR: its one screen, at the size and depth the
// server gives it, is the only mode. Holds a connection of its own, as the
// RandR layer does.
class X11ScreenDisplayModes final : public QtScreenDisplayModes {
public:
    // Null when the display cannot be opened. A null name means $DISPLAY.
    static std::unique_ptr<X11ScreenDisplayModes> open(const char* displayName);
    ~X11ScreenDisplayModes() override;

    X11ScreenDisplayModes(const X11ScreenDisplayModes&) = delete;
    X11ScreenDisplayModes& operator=(const X11ScreenDisplayModes&) = delete;

    // The refresh rate is Qt's: X without RandR knows none.
    bool currentMode(DisplayMode& mode) override;
    // By the default visual, as with RandR (see X11DefaultVisual.h).
    bool canDrawWindows() override;

private:
    explicit X11ScreenDisplayModes(Display* display);
    QSize devicePixels(const QScreen& screen) override;

    Display* m_display;
};

} // namespace platform
