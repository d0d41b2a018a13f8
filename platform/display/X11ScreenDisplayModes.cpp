/*
 * Puts the X server's own depth and pixel size in place of Qt's, leaving the rest of the mode to
 * the base class. The connection made in open() belongs to the object and is closed by its
 * destructor, so the queries in between need no check for null.
 */
#include "platform/display/X11ScreenDisplayModes.h"

#include "platform/display/X11DefaultVisual.h"

#include <X11/Xlib.h>

namespace platform {

std::unique_ptr<X11ScreenDisplayModes> X11ScreenDisplayModes::open(const char* displayName)
{
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<X11ScreenDisplayModes>(new X11ScreenDisplayModes(display));
}

X11ScreenDisplayModes::X11ScreenDisplayModes(Display* display)
    : m_display(display)
{
}

X11ScreenDisplayModes::~X11ScreenDisplayModes() { XCloseDisplay(m_display); }

bool X11ScreenDisplayModes::currentMode(DisplayMode& mode)
{
    // Runs first, so that the server's depth has the last word on bitsPerPixel.
    if (!QtScreenDisplayModes::currentMode(mode))
        return false;
    const int depth = DefaultDepth(m_display, DefaultScreen(m_display));
    mode.bitsPerPixel = depth > 0 ? static_cast<std::uint32_t>(depth) : 0;
    return true;
}

bool X11ScreenDisplayModes::canDrawWindows()
{
    return defaultVisualCanDraw(m_display);
}

QSize X11ScreenDisplayModes::devicePixels(const QScreen&)
{
    const int screen = DefaultScreen(m_display);
    return {DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)};
}

} // namespace platform
