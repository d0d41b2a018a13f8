#include "platform/files/FileReplacement.h"

#include "platform/files/PathError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The file a chain of symbolic links ends at, also when it does not exist
// yet; a chain that never ends leaves the path itself.
QString linkTarget(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// A new file with an unused name beside `target`, opened for writing.
int createBeside(const QString& target, mode_t mode, QString& created)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.'
                  + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(QFile::encodeName(created).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes every byte, or answers false with errno telling why.
bool writeWhole(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        at += written;
        left -= written;
    }
    return true;
}

// Makes the rename itself last. By then the new file is in place whole,
// so a failure here can only cost the rename at a crash, which leaves the
// old file: it is not reported.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFile(const QString& path, const QByteArray& contents, QString& error)
{
    const QString target = linkTarget(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::stat(nativeTarget.constData(), &old) == 0;
    if (exists && ::access(nativeTarget.constData(), W_OK) != 0) {
        error = pathSystemError(target);
        return false;
    }
    // Made read-only by its owner: also the administrator, whom no
    // permission stops, leaves it alone.
    if (exists && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        error = pathSystemError(target);
        return false;
    }

    QString temporary;
    // A new file gets the usual permissions the umask leaves; a replaced
    // one keeps its own.
    const int fd = createBeside(target, exists ? S_IRUSR | S_IWUSR : 0666, temporary);
    if (fd < 0) {
        error = pathSystemError(target);
        return false;
    }
    const bool written = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && writeWhole(fd, contents)
                         && ::fsync(fd) == 0;
    QString failure;
    if (!written)
        failure = pathSystemError(target);
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && failure.isEmpty())
        failure = pathSystemError(target);
    if (failure.isEmpty() && ::rename(QFile::encodeName(temporary).constData(), nativeTarget.constData()) != 0)
        failure = pathSystemError(target);
    if (!failure.isEmpty()) {
        ::unlink(QFile::encodeName(temporary).constData());
        error = failure;
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}

} // namespace platform
