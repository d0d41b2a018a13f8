#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Splitting a desktop entry's Exec value into an argument vector by the
// desktop-entry quoting rules, without any shell.
namespace platform {

// Arguments are separated by spaces; a double-quoted argument may hold
// spaces, and within it a backslash escapes '"', '`', '$' and '\'. "%%"
// becomes '%'; other field codes are dropped, and an argument that was only
// a field code goes with it: the caller passes its own arguments. Answers
// nothing for an unbalanced quote or a bad escape.
std::optional<QStringList> splitExecLine(const QString& exec);

}  // namespace platform
