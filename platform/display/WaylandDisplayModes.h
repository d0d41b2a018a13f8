#pragma once

#include "platform/display/QtScreenDisplayModes.h"

namespace platform {

// A Wayland session: the primary screen as the one mode, at the size of
// its output's current mode as the compositor tells it, so a fractional
// scale shows the real resolution; depth and refresh rate as Qt has them.
class WaylandDisplayModes final : public QtScreenDisplayModes {
private:
    QSize devicePixels(const QScreen& screen) override;
};

} // namespace platform
