#include "platform/ProgramPath.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The target of a symbolic link, whatever its length.
QByteArray linkTarget(const char* link)
{
    for (std::size_t capacity = 256; capacity <= (std::size_t{1} << 20); capacity *= 2) {
        QByteArray buffer(static_cast<qsizetype>(capacity), '\0');
        const ssize_t length = readlink(link, buffer.data(), capacity);
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < capacity)
            return buffer.left(length);
    }
    return {};
}

} // namespace

QString ListedPath(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QString wanted = info.fileName();
    struct stat file {};
    if (wanted.isEmpty() || stat(QFile::encodeName(info.absoluteFilePath()).constData(), &file) != 0)
        return {};

    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir)
        return {};
    QString caseVariant;
    while (const dirent* entry = readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        struct stat candidate {};
        if (fstatat(dirfd(dir.get()), entry->d_name, &candidate, 0) != 0 || !sameFile(candidate, file))
            continue;
        if (name == wanted)
            return info.absoluteFilePath();
        if (caseVariant.isEmpty())
            caseVariant = name;
    }
    if (caseVariant.isEmpty())
        return {};
    return info.absolutePath() + u'/' + caseVariant;
}

QString ProgramFilePath()
{
    const QByteArray target = linkTarget("/proc/self/exe");
    if (target.isEmpty())
        return {};
    return ListedPath(QFile::decodeName(target));
}
