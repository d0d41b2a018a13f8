/*
 * Tells from the prefix of Qt's platform name whether window positions can be used.
 */
#include "platform/display/WindowPositioning.h"

#include <QGuiApplication>

namespace platform {

bool windowsCanBePositioned()
{
    // "wayland", "wayland-egl", "wayland-generic"...
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace platform
