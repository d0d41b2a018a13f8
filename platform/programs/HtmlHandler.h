#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The program the user registered for HTML documents.
namespace platform {

// The desktop file id that `xdg-mime query default text/html` names; empty
// when there is none or xdg-mime is missing.
QString defaultHtmlDesktopEntry();

// The Exec line of that entry as it stands, field codes included; empty when
// no entry is registered or its file has no Exec line.
QString registeredHtmlCommand();

// The same answer without waiting for xdg-mime: `done` gets it in the event
// loop, unless `context` is gone by then.
void queryRegisteredHtmlCommand(QObject* context, std::function<void(const QString&)> done);

}  // namespace platform
