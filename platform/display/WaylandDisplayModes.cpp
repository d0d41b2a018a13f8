/*
 * Looks up the compositor's output at the screen's logical top-left corner, with Qt's own size as
 * the fallback.
 */
#include "platform/display/WaylandDisplayModes.h"

#include "platform/display/WaylandOutputs.h"

#include <QScreen>

namespace platform {

QSize WaylandDisplayModes::devicePixels(const QScreen& screen)
{
    return waylandOutputPixels(screen.geometry().topLeft()).value_or(QtScreenDisplayModes::devicePixels(screen));
}

} // namespace platform
