#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `contents` so that the path always holds
// either the old file whole or the new one whole, also when the disk fills
// up or the machine stops halfway: the new bytes go to a temporary file
// beside it, every write is checked, the data reaches the disk before the
// temporary file is renamed over the old one. A symbolic link is followed,
// so the file it names is replaced and the link stays; the old file's
// permissions carry over, and a file we may not write, or that nobody may
// write, is left alone. On
// failure answers false with the reason in `error`; nothing is left behind.
bool replaceFile(const QString& path, const QByteArray& contents, QString& error);

} // namespace platform
