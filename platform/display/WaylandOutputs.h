#pragma once

#include <QPoint>
#include <QSize>

#include <optional>

// The outputs of the Wayland session as the compositor describes them.
// Qt keeps an output's mode to itself and answers logical sizes, rounded
// up to a whole pixel ratio at fractional scales.
namespace platform {

// The current mode of the output placed at `position` (the top-left corner
// of a QScreen on Wayland), in device pixels as shown: the sides swapped on
// an output turned on its side. With a single output, that one whatever
// its place. Empty without a Wayland session or such an output.
std::optional<QSize> waylandOutputPixels(QPoint position);

}  // namespace platform
