#pragma once

#include <QString>

// Opening an address with the desktop's default handler.
namespace platform {

// Runs xdg-open with the address as its one argument. True when the opener
// reported success, or was still busy starting the handler when we stopped
// waiting; false when it is missing or reported failure.
bool shellOpen(const QString& address, int waitMs = 3000);

}  // namespace platform
