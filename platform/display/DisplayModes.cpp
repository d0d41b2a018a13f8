#include "platform/display/DisplayModes.h"

#include "platform/display/QtScreenDisplayModes.h"
#include "platform/display/RandrDisplayModes.h"
#include "platform/display/WaylandDisplayModes.h"
#include "platform/display/X11ScreenDisplayModes.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace platform {

namespace {

// The display Qt itself talks to, so both connections see the same server
// even when Qt was started with -display. Null means $DISPLAY.
const char* qtX11DisplayName()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    return display ? DisplayString(display) : nullptr;
}

} // namespace

std::unique_ptr<DisplayModes> systemDisplayModes()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (std::unique_ptr<RandrDisplayModes> randr = RandrDisplayModes::open(qtX11DisplayName()))
            return randr;
        if (std::unique_ptr<X11ScreenDisplayModes> screen = X11ScreenDisplayModes::open(qtX11DisplayName()))
            return screen;
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandDisplayModes>();
    return std::make_unique<QtScreenDisplayModes>();
}

} // namespace platform
