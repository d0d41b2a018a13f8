#pragma once

#include "platform/display/DisplayModes.h"

#include <QSize>

class QScreen;

namespace platform {

// Where the session offers no mode switching: the primary Qt screen is the
// one and only mode, and only it can be "applied". Sessions that know the
// screen's real pixels better than Qt derive from it.
class QtScreenDisplayModes : public DisplayModes {
public:
    bool currentMode(DisplayMode& mode) override;
    bool mode(std::uint32_t index, DisplayMode& mode) final;
    int apply(const DisplayMode& mode) final;
    // Qt draws into images of its own on these platforms, at any depth.
    bool canDrawWindows() override { return true; }

protected:
    // The screen's size in device pixels: its size in Qt's logical pixels
    // times Qt's pixel ratio, which is exact only at whole scale factors.
    virtual QSize devicePixels(const QScreen& screen);
};

} // namespace platform
