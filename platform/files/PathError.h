#pragma once

#include <QString>

// The one form every message about a file or folder takes: "path: problem".
namespace platform {

QString pathError(const QString& path, const QString& problem);

// With the text of the current errno as the problem.
QString pathSystemError(const QString& path);

}  // namespace platform
