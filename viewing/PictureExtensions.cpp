#include "viewing/PictureExtensions.h"

#include <QStringList>

bool isPictureExtension(const QString& extension)
{
    static const QStringList extensions = {
        QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpg"), QStringLiteral(".jp2"),
        QStringLiteral(".jpc"), QStringLiteral(".j2k"), QStringLiteral(".pbm"), QStringLiteral(".pcx"),
        QStringLiteral(".pgm"), QStringLiteral(".pgx"), QStringLiteral(".png"), QStringLiteral(".pnm"),
        QStringLiteral(".ppm"), QStringLiteral(".ras"), QStringLiteral(".tga"), QStringLiteral(".tif"),
    };
    return extensions.contains(extension, Qt::CaseInsensitive);
}
