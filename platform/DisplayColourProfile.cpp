#include "platform/DisplayColourProfile.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace platform {

namespace {

// Real profiles are a few kilobytes, large press profiles a few megabytes.
constexpr long kMaxProfileBytes = 8L * 1024 * 1024;

struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

} // namespace

std::vector<std::uint8_t> rootWindowColourProfile(Display* display)
{
    if (!display)
        return {};
    // Only look the name up: a server where nobody ever set a profile need
    // not learn the atom from us.
    const Atom property = XInternAtom(display, "_ICC_PROFILE", True);
    if (property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, kMaxProfileBytes / 4, False,
                                          AnyPropertyType, &type, &format, &count, &bytesAfter, &data);
    const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (status != Success || !data || format != 8 || bytesAfter != 0)
        return {};
    return {data, data + count};
}

std::vector<std::uint8_t> displayColourProfile()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return rootWindowColourProfile(x11 ? x11->display() : nullptr);
}

} // namespace platform
