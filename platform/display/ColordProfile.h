#pragma once

#include <QString>

// colord, the colour daemon of GNOME and KDE, on the system bus: desktops
// register each output with it as a display device, named by the output's
// connector, and colord keeps the profile the user chose for it.
namespace platform {

// The file of the default profile of the display device registered for the
// output (connector name such as "eDP-1"); empty when colord does not run,
// knows no such device or holds no profile for it.
QString colordDisplayProfilePath(const QString& outputName);

}  // namespace platform
