#pragma once

#include <QString>

// The user's private runtime folder: $XDG_RUNTIME_DIR, or a folder of our own
// under the temporary folder when the session sets none. Lock files, the
// instance table and the window sockets live here, so they belong to this
// user alone.
namespace platform {

struct RuntimeFolder {
    QString path;   // empty when no safe folder could be had
    QString error;  // why, when path is empty
};

// Refuses a folder that is a symbolic link, is not owned by the calling user
// or is open to the group or to others.
RuntimeFolder privateRuntimeFolder();

// The path of a named object inside the folder. Names are kept as they are,
// except that '%' and '/' are escaped, so a name can never reach outside the
// folder and two names never share a file.
QString runtimeObjectPath(const QString& folder, const QString& name);

}  // namespace platform
