/*
 * Builds a file's identity from its stat result, taken here by path or handed in by the caller.
 */
#include "imaging/FileIdentity.h"

namespace imaging {

namespace {

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileIdentity identityOf(const QString& path, const struct stat& status)
{
    return FileIdentity{path,
                        status.st_dev,
                        status.st_ino,
                        status.st_size,
                        nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim)};
}

std::optional<FileIdentity> identifyFile(const PicturePath& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file gets its target's device, inode,
    // size and times.
    if (::stat(path.native(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(path.name(), status);
}

} // namespace imaging
