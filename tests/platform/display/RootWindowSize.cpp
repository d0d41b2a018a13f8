/*
 * Opens a fresh connection for each call, asks the server for the root window's geometry and
 * closes it, so no other client's cached size is reported.
 */
#include "RootWindowSize.h"

#include <X11/Xlib.h>

std::pair<unsigned, unsigned> RootWindowSize(const std::string& displayName)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return {0, 0};
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
    XCloseDisplay(display);
    return {width, height};
}
