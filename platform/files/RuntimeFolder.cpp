#include "platform/files/RuntimeFolder.h"

#include "platform/files/PathError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QString kOwnFolder = QStringLiteral("lumora");

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// How strictly a folder is judged: ours are no link and closed to everyone
// else; the user's cache folder may be a link to another disk, but only the
// user may write in it, or someone else could swap our folder for theirs.
struct FolderRule {
    bool followLink;
    mode_t forbiddenModes;
};
constexpr FolderRule kOwnFolderRule{false, S_IRWXG | S_IRWXO};
constexpr FolderRule kCacheFolderRule{true, S_IWGRP | S_IWOTH};

// Empty when the folder passes the rule, else why not.
QString whyUnfit(const QString& path, FolderRule rule = kOwnFolderRule)
{
    struct stat info {};
    const QByteArray name = encoded(path);
    if ((rule.followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return pathSystemError(path);
    if (!S_ISDIR(info.st_mode))
        return pathError(path, QStringLiteral("not a folder"));
    if (info.st_uid != ::geteuid())
        return pathError(path, QStringLiteral("not owned by the current user"));
    if ((info.st_mode & rule.forbiddenModes) != 0)
        return pathError(path, QStringLiteral("open to other users"));
    return {};
}

// A private folder inside `parent`, made when missing; one that is there
// already must pass the same test as a new one.
RuntimeFolder privateSubfolder(const QString& parent, const QString& name)
{
    const QString path = runtimeObjectPath(parent, name);
    if (::mkdir(encoded(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {{}, pathSystemError(path)};
    const QString why = whyUnfit(path);
    return why.isEmpty() ? RuntimeFolder{path, {}} : RuntimeFolder{{}, why};
}

QString userCacheFolder()
{
    const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.cache");
}

// A cache folder may be shared by several machines; their copies must not
// meet there, so the machine's name goes into the session's.
RuntimeFolder cacheSessionFolder()
{
    const QString cache = userCacheFolder();
    if (cache.isEmpty())
        return {{}, QStringLiteral("no runtime folder and no home folder")};
    QDir().mkpath(cache);
    if (const QString why = whyUnfit(cache, kCacheFolderRule); !why.isEmpty())
        return {{}, why};
    const RuntimeFolder own = privateSubfolder(cache, kOwnFolder);
    if (own.path.isEmpty())
        return own;
    return privateSubfolder(own.path, QSysInfo::machineHostName() + QLatin1Char('-') + sessionScope());
}

// $XDG_RUNTIME_DIR; a start that lost it from its environment (a cron job,
// a login shell of su) would otherwise miss the session's copy, so without
// it the folder the login manager makes for the user: <base>/<uid>.
QString userRuntimeFolder(const QString& systemBase)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    return systemBase + QLatin1Char('/') + QString::number(::geteuid());
}

}  // namespace

RuntimeFolder privateRuntimeFolder(const QString& systemBase)
{
    const QString runtime = userRuntimeFolder(systemBase);
    QString why = whyUnfit(runtime);
    if (why.isEmpty()) {
        const RuntimeFolder own = privateSubfolder(runtime, kOwnFolder);
        const RuntimeFolder session = own.path.isEmpty() ? own : privateSubfolder(own.path, sessionScope());
        if (!session.path.isEmpty())
            return session;
        why = session.error;
    }
    const RuntimeFolder cached = cacheSessionFolder();
    if (cached.path.isEmpty())
        return {{}, why + QStringLiteral("; ") + cached.error};
    return cached;
}

QString sessionScope()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        // ":0" and ":0.1" are one display to the user.
        static const QRegularExpression screenNumber(QStringLiteral("(:\\d+)\\.\\d+$"));
        display = qEnvironmentVariable("DISPLAY").replace(screenNumber, QStringLiteral("\\1"));
    }
    // A Wayland display may be named by its socket's full path: a digest
    // keeps the folder's name short, or the window sockets inside it would
    // not fit the length of a socket's address.
    if (display.contains(QLatin1Char('/')))
        display = QString::fromLatin1(QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    if (!display.isEmpty())
        return QStringLiteral("display-") + display;
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    return session.isEmpty() ? QStringLiteral("display-none") : QStringLiteral("session-") + session;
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
