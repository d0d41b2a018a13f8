#include "resources/ApplicationIcon.h"

#include <QFile>
#include <QString>

// Outside any namespace, as the resource initialiser requires.
static void initLumoraResources()
{
    // The compiled resources sit in a static library; this pulls them in.
    Q_INIT_RESOURCE(lumora);
}

QIcon ApplicationIcon()
{
    initLumoraResources();
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/icons/lumora-%1.png").arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}
