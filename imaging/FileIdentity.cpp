#include "imaging/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace imaging {

namespace {

std::int64_t nanoseconds(const timespec& time)
{
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileIdentity> identifyFile(const QString& path)
{
    struct stat facts {};
    if (::stat(QFile::encodeName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return FileIdentity{path,
                        facts.st_dev,
                        facts.st_ino,
                        facts.st_size,
                        nanoseconds(facts.st_mtim),
                        nanoseconds(facts.st_ctim)};
}

} // namespace imaging
