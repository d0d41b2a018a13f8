#pragma once

#include <QPixmap>

// Icon 141: a monitor with a ruler and a brush, 32 by 32 in the sixteen
// colours of the standard VGA palette.
QPixmap ChangeResolutionIcon();
