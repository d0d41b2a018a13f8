/*
 * Opens a file first and checks it afterwards through the descriptor, so the checks concern the
 * very file that was opened, whatever the path names later. Named objects take the same route once
 * the runtime folder is known. On success the caller owns the descriptor and must close it.
 */
#include "platform/files/PrivateFile.h"

#include "platform/files/PathError.h"
#include "platform/files/RuntimeFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

PrivateFile failure(const QString& path)
{
    return {-1, pathSystemError(path)};
}

}  // namespace

PrivateFile openPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return failure(path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Built before close(), which may overwrite the errno that the message reads.
        PrivateFile result = failure(path);
        ::close(fd);
        return result;
    }
    // The mode given to open() applies only to a file it creates, so an existing one is tested
    // here: 0600 passes, 0640 does not.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        return {-1, pathError(path, QStringLiteral("not a private file of the current user"))};
    }
    return {fd, {}};
}

PrivateFile openRuntimeObject(const QString& name)
{
    const RuntimeFolder folder = privateRuntimeFolder();
    if (folder.path.isEmpty())
        return {-1, folder.error};
    return openPrivateFile(runtimeObjectPath(folder.path, name));
}

int flockRetrying(int fd, int operation)
{
    int result = 0;
    // Only EINTR repeats the call; another error, such as EWOULDBLOCK under LOCK_NB, goes back to
    // the caller in errno.
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace platform
