#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemError(const QString& what, const QString& path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Empty when the folder is fit to hold our private objects.
QString whyUnfit(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return systemError(QStringLiteral("cannot inspect"), path);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 is not owned by the current user").arg(path);
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("%1 is open to other users").arg(path);
    return {};
}

RuntimeFolder checked(const QString& path)
{
    const QString why = whyUnfit(path);
    if (why.isEmpty())
        return {path, {}};
    return {{}, why};
}

// Without a session runtime folder we make one of our own, readable by us
// alone; a folder someone else put there first is refused by checked().
RuntimeFolder fallbackFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/lumora-runtime-%1").arg(::geteuid());
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {{}, systemError(QStringLiteral("cannot create"), path)};
    return checked(path);
}

}  // namespace

RuntimeFolder privateRuntimeFolder()
{
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (session.isEmpty())
        return fallbackFolder();
    return checked(session);
}

QString runtimeObjectPath(const QString& folder, const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    escaped.replace(QLatin1Char('/'), QLatin1String("%2F"));
    escaped.replace(QChar(u'\0'), QLatin1String("%00"));
    return folder + QLatin1Char('/') + escaped;
}

}  // namespace platform
