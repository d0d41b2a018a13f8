#include "platform/display/DisplayColourProfile.h"

#include "platform/display/ColordProfile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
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

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The bytes of a profile file, within the same bound as the property.
std::vector<std::uint8_t> profileFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes)
        return {};
    const QByteArray bytes = file.read(kMaxProfileBytes);
    return {bytes.begin(), bytes.end()};
}

// Desktops that run X programs through XWayland keep the profile for them
// on its root window; $DISPLAY names that server in the Wayland session.
std::vector<std::uint8_t> sessionXRootColourProfile()
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    return rootWindowColourProfile(display.get());
}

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
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return rootWindowColourProfile(x11 ? x11->display() : nullptr);
    }
    if (!platform.startsWith(QLatin1String("wayland")))
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    return waylandOutputColourProfile(screen ? screen->name() : QString());
}

std::vector<std::uint8_t> waylandOutputColourProfile(const QString& outputName)
{
    std::vector<std::uint8_t> profile = profileFile(colordDisplayProfilePath(outputName));
    return profile.empty() ? sessionXRootColourProfile() : profile;
}

} // namespace platform
