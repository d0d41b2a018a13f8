/*
 * Presents the primary Qt screen as a list of exactly one mode. mode() and apply() both rest on
 * currentMode(), which takes the pixel size from the virtual devicePixels(), so an override there
 * changes what all three report.
 */
#include "platform/display/QtScreenDisplayModes.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace platform {

namespace {

std::uint32_t nonNegative(int value) { return value > 0 ? static_cast<std::uint32_t>(value) : 0; }

} // namespace

bool QtScreenDisplayModes::currentMode(DisplayMode& mode)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // Device pixels: a scaled screen still shows its physical resolution.
    const QSize pixels = devicePixels(*screen);
    mode = DisplayMode{};
    mode.fields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    mode.width = nonNegative(pixels.width());
    mode.height = nonNegative(pixels.height());
    mode.bitsPerPixel = nonNegative(screen->depth());
    // DisplayMode holds whole hertz, so 59.94 becomes 60.
    mode.frequency = nonNegative(qRound(screen->refreshRate()));
    return true;
}

bool QtScreenDisplayModes::mode(std::uint32_t index, DisplayMode& mode)
{
    return index == 0 && currentMode(mode);
}

int QtScreenDisplayModes::apply(const DisplayMode& mode)
{
    DisplayMode current;
    // The comparison covers the whole record, including the fields mask and backendId, so a partly
    // filled record is refused even when its size matches.
    if (currentMode(current) && mode == current)
        return DISP_CHANGE_SUCCESSFUL;
    return DISP_CHANGE_BADMODE;
}

QSize QtScreenDisplayModes::devicePixels(const QScreen& screen)
{
    return screen.size() * screen.devicePixelRatio();
}

} // namespace platform
