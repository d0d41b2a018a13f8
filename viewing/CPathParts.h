#pragma once

#include <QString>

// A path split into drive, folder, name and extension. The drive is always
// empty here; the folder keeps its leading and trailing '/'; the extension
// keeps its dot. Paths longer than the platform can open are cut to its
// limit (PATH_MAX), on a whole character.
struct CPathParts {
    CPathParts() = default;
    explicit CPathParts(const QString& path);

    QString path;
    QString drive;
    QString folder;
    QString name;
    QString extension;
};
