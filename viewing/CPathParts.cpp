#include "viewing/CPathParts.h"

#include "platform/files/NativeFileName.h"

#include <climits>

namespace {

// The longest prefix of whole characters whose encoded form fits the
// platform's path limit, terminating zero included.
QString withinPathLimit(const QString& path)
{
    constexpr qsizetype limit = PATH_MAX - 1;
    // No UTF-16 unit encodes to more than three bytes, so short paths need no encoding.
    if (path.size() * 3 <= limit || platform::encodeFileName(path).size() <= limit)
        return path;
    qsizetype keep = path.size();
    while (keep > 0 && platform::encodeFileName(path.left(keep)).size() > limit) {
        const bool pair = keep >= 2 && path[keep - 1].isLowSurrogate() && path[keep - 2].isHighSurrogate();
        keep -= pair ? 2 : 1;
    }
    return path.left(keep);
}

} // namespace

CPathParts::CPathParts(const QString& input)
    : path(withinPathLimit(input))
{
    const qsizetype slash = path.lastIndexOf(u'/');
    folder = path.left(slash + 1);
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    name = dot < 0 ? fileName : fileName.left(dot);
    extension = dot < 0 ? QString() : fileName.mid(dot);
}
