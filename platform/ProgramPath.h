#pragma once

#include <QString>

// The full path of the running program's file, its last part the name under
// which its folder lists it. Empty when the system cannot tell.
QString ProgramFilePath();

// `path` with its last part replaced by the name its folder lists the same
// file by: the name itself when listed, else one that differs only in case
// (folders that ignore case). Empty when the folder lists no such file.
QString ListedPath(const QString& path);
