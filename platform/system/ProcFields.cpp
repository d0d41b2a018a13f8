/*
 * Looks up one line by its key and converts its kilobytes to bytes, giving nothing for a missing
 * key, another unit or a result beyond 64 bits.
 */
#include "platform/system/ProcFields.h"

#include <QList>

#include <limits>

namespace platform {

std::optional<std::uint64_t> procKilobyteField(const QByteArray& fileText, const QByteArray& key)
{
    const QByteArray prefix = key + ':';
    const QList<QByteArray> lines = fileText.split('\n');
    for (const QByteArray& line : lines) {
        if (!line.startsWith(prefix))
            continue;
        // simplified() turns tabs and runs of spaces into single spaces, so "\t  2048 kB" splits
        // into two words.
        const QList<QByteArray> words = line.mid(prefix.size()).simplified().split(' ');
        if (words.size() != 2 || words[1] != "kB")
            return std::nullopt;
        bool ok = false;
        const qulonglong kilobytes = words[0].toULongLong(&ok);
        if (!ok || kilobytes > std::numeric_limits<std::uint64_t>::max() / 1024)
            return std::nullopt;
        return std::uint64_t{kilobytes} * 1024;
    }
    return std::nullopt;
}

} // namespace platform
