/*
 * Supplies the addresses for the Help menu, searching the disk for the help page at each call and
 * taking the others from constants.
 */
#include "frame/WebAddresses.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

QString OnlineHelpAddress()
{
    QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") + QLatin1String(kHelpPagePath);
    if (!QFileInfo(page).isFile())
        page = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1String(kHelpPagePath));
    if (page.isEmpty())
        return {};
    // The canonical path has no ".." step or symbolic link left in it.
    return QUrl::fromLocalFile(QFileInfo(page).canonicalFilePath()).toString(QUrl::FullyEncoded);
}

QString HomePageAddress()
{
    return QLatin1String(kHomePageAddress);
}

QString ForumsAddress()
{
    return QLatin1String(kForumsAddress);
}
