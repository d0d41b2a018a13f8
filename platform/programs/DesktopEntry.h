#pragma once

#include <QString>
#include <QStringList>

// Finding and reading the desktop entries that name the user's programs.
namespace platform {

// $XDG_DATA_HOME, then each of $XDG_DATA_DIRS, with their defaults.
QStringList xdgDataFolders();

// The file of a desktop file id ("org.example-browser.desktop" may stand
// for "org.example/browser.desktop"), searched in the "applications" folder
// of each data folder in turn; empty when none has it.
QString findDesktopEntry(const QString& desktopFileId);

// The Exec value of the file's [Desktop Entry] group with the string escapes
// (\s, \n, \t, \r, \\) resolved; empty when missing.
QString desktopEntryExec(const QString& filePath);

}  // namespace platform
