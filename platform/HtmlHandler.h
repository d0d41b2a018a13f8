#pragma once

#include <QString>

// The program the user registered for HTML documents.
namespace platform {

// The desktop file id that `xdg-mime query default text/html` names; empty
// when there is none or xdg-mime is missing.
QString defaultHtmlDesktopEntry();

// The Exec line of that entry as it stands, field codes included; empty when
// no entry is registered or its file has no Exec line.
QString registeredHtmlCommand();

}  // namespace platform
