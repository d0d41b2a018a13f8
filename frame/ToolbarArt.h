#pragma once

#include <QPixmap>
#include <vector>

// The toolbar's images, drawn by the program: an open folder, a skip-back
// sign, a skip-forward sign and a question mark, each on a blue disc.
namespace toolbar_art {

inline constexpr int ImageSize = 24;

// The four images side by side (96 x 24) on a transparent background.
QPixmap buttonStrip();
// Grey versions of the same four images, for disabled buttons.
std::vector<QPixmap> disabledImages();

} // namespace toolbar_art
