#pragma once

#include <QString>

// The private folder of this login session, where the lock files, the table
// of running copies and the window sockets live: a folder of ours inside the
// user's runtime folder ($XDG_RUNTIME_DIR, else /run/user/<uid>), or inside
// the user's cache folder when the runtime folder is missing or not the
// user's alone. There is one per session, so the same user on two displays
// keeps two sets of objects.
namespace platform {

struct RuntimeFolder {
    QString path;   // empty when no safe folder could be had
    QString error;  // why, when path is empty
};

// Every folder of ours on the way must be a real folder (no symbolic link)
// owned by the calling user and closed to the group and to others; folders
// someone else made are never used.
// `systemBase` is where the login manager makes the users' runtime folders.
RuntimeFolder privateRuntimeFolder(const QString& systemBase = QStringLiteral("/run/user"));

// What tells this session apart: "display-<name>" for the display the
// program shows on (Wayland's, else X11's without its screen number; a
// digest of a Wayland socket's full path), else
// "session-<id>" from $XDG_SESSION_ID, else "display-none". The display
// comes first: every start in a graphical session knows it, while the
// session id is missing from starts that the desktop's service manager
// makes, and those must meet the others.
QString sessionScope();

// The path of a named object inside the folder. Names are kept as they are,
// except that '%' and '/' are escaped, so a name can never reach outside the
// folder and two names never share a file.
QString runtimeObjectPath(const QString& folder, const QString& name);

}  // namespace platform
