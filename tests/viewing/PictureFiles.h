/*
 * Writes test pictures into a temporary folder that goes away with the object, so the paths
 * returned are good only while the object lives.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

// Pictures written as real PNG files for the holder and view to decode.
class PictureFiles {
public:
    QString Write(const QString& name, const QImage& picture)
    {
        const QString path = m_folder.filePath(name);
        picture.save(path, "PNG");
        return path;
    }

    QString Solid(const QString& name, QSize size, QColor colour)
    {
        // Alpha below 255, such as 128, needs ARGB32 to reach the PNG; an opaque colour does
        // without it.
        QImage picture(size, colour.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        picture.fill(colour);
        return Write(name, picture);
    }

    QString Empty(const QString& name)
    {
        QFile file(m_folder.filePath(name));
        (void)file.open(QIODevice::WriteOnly);
        return file.fileName();
    }

private:
    QTemporaryDir m_folder;
};
