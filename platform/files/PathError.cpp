/*
 * Builds the messages; the system variant reads errno, so call it before anything else can change
 * that value.
 */
#include "platform/files/PathError.h"

#include <cerrno>
#include <cstring>

namespace platform {

QString pathError(const QString& path, const QString& problem)
{
    return path + QStringLiteral(": ") + problem;
}

QString pathSystemError(const QString& path)
{
    return pathError(path, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace platform
