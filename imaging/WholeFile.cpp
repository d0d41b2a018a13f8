/*
 * Loads a non-sequential file into one heap buffer sized from its length after opening, and
 * records how many bytes actually arrived.
 */
#include "imaging/WholeFile.h"

#include <QFile>

#include <new>

namespace imaging {

bool readWholeFile(const QString& path, WholeFile& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return false;
    const qint64 size = file.size();
    if (size <= 0)
        return false;
    out.bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (!out.bytes)
        return false;
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(reinterpret_cast<char*>(out.bytes.get()) + done, size - done);
        // An early end or a read error stops here; bytes already read still count as success.
        if (got <= 0)
            break;
        done += got;
    }
    out.size = static_cast<std::size_t>(done);
    return done > 0;
}

} // namespace imaging
