/*
 * Tests the default screen's depth and visual class together: TrueColor at depth 24 passes,
 * TrueColor at depth 8 does not.
 */
#include "platform/display/X11DefaultVisual.h"

#include <X11/Xlib.h>

namespace platform {

bool defaultVisualCanDraw(Display* display)
{
    const int screen = DefaultScreen(display);
    const int depth = DefaultDepth(display, screen);
    const int visualClass = DefaultVisual(display, screen)->c_class;
    return depth > 8 && (visualClass == TrueColor || visualClass == DirectColor);
}

}  // namespace platform
