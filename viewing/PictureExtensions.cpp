#include "viewing/PictureExtensions.h"

#include <array>

bool isPictureExtension(QStringView extension)
{
    // Checked for every entry of a folder on every step, so it avoids
    // allocating: a dot and three letters, compared in lower case.
    static constexpr std::array<const char*, 16> extensions = {
        "bmp", "gif", "jpg", "jp2", "jpc", "j2k", "pbm", "pcx", "pgm", "pgx", "png", "pnm", "ppm", "ras", "tga", "tif",
    };
    if (extension.size() != 4 || extension[0] != u'.')
        return false;
    char lower[3];
    for (int i = 0; i < 3; ++i) {
        const char16_t c = extension[i + 1].unicode();
        if (c >= 0x80)
            return false;
        lower[i] = static_cast<char>(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    for (const char* candidate : extensions) {
        if (lower[0] == candidate[0] && lower[1] == candidate[1] && lower[2] == candidate[2])
            return true;
    }
    return false;
}

QStringView extensionOf(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : fileName.mid(dot);
}
