#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Opening an address with the desktop's default handler.
namespace platform {

// Runs xdg-open with the address as its one argument and answers at once:
// true when it started. An opener that keeps the browser in the foreground
// is left to it. When the opener later reports failure, `onFailure` runs in
// the event loop, unless `context` is gone by then.
bool shellOpen(const QString& address, QObject* context, std::function<void()> onFailure);

}  // namespace platform
