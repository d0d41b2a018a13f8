#pragma once

#include <QString>

// Opening files in the private runtime folder the same careful way for every
// named object: never through a symbolic link, never inherited by programs we
// start, and only when the file is ours and closed to others.
namespace platform {

struct PrivateFile {
    int fd = -1;    // -1 on failure
    QString error;  // why, on failure
};

// Creates the file (mode 0600) when it is missing.
PrivateFile openPrivateFile(const QString& path);

// Opens the named object `name` in the private runtime folder.
PrivateFile openRuntimeObject(const QString& name);

// flock() that retries when a signal interrupts it.
int flockRetrying(int fd, int operation);

}  // namespace platform
