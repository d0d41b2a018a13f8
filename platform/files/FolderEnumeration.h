#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Every entry of a folder but "." and "..", files and folders alike, in
// natural, case-insensitive name order (img2 before img10) that does not
// depend on the locale; names equal but for case are ordered by their bytes.
// Empty optional when the folder cannot be read.
std::optional<QStringList> listFolder(const QString& folder);

// The order listFolder uses: negative, zero or positive like strcmp.
int naturalCompare(const QString& a, const QString& b);

} // namespace platform
