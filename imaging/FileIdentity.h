#pragma once

#include "imaging/PicturePath.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace imaging {

// What tells one version of a file from another without reading it: a file
// replaced, edited or touched differs in at least one of these. The change
// time also catches an edit that put the old modification time back.
struct FileIdentity {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the regular file at path now; none for anything else.
std::optional<FileIdentity> identifyFile(const PicturePath& path);
// The identity of a file opened from path, from its status.
FileIdentity identityOf(const QString& path, const struct stat& status);

} // namespace imaging
