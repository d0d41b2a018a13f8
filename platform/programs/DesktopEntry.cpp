/*
 * Turns a desktop file id into a file and reads the command from it. Data folders are searched in
 * order and the first hit wins, so an entry in the user's own folder hides a system one with the
 * same id. The Exec value comes back with its string escapes resolved, but its quoting and field
 * codes are left for a later split.
 */
#include "platform/programs/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace platform {
namespace {

// The id of a file below an applications folder: its relative path with
// '/' turned into '-'.
QString desktopFileIdOf(const QString& applicationsFolder, const QString& filePath)
{
    return QDir(applicationsFolder).relativeFilePath(filePath).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString findIn(const QString& applicationsFolder, const QString& desktopFileId)
{
    const QString direct = applicationsFolder + QLatin1Char('/') + desktopFileId;
    // The direct name spares walking the tree in the common case of an entry that lies in no
    // subfolder.
    if (QFileInfo(direct).isFile())
        return direct;
    QDirIterator files(applicationsFolder, {QStringLiteral("*.desktop")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Ids are compared instead of turning '-' back into '/', which is ambiguous:
        // "a-b-c.desktop" may be a/b-c.desktop or a/b/c.desktop.
        if (desktopFileIdOf(applicationsFolder, path) == desktopFileId)
            return path;
    }
    return {};
}

QString unescapeStringValue(const QString& raw)
{
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (raw.at(i) != u'\\' || i + 1 >= raw.size()) {
            value += raw.at(i);
            continue;
        }
        switch (raw.at(++i).unicode()) {
        case u's': value += u' '; break;
        case u'n': value += u'\n'; break;
        case u't': value += u'\t'; break;
        case u'r': value += u'\r'; break;
        case u'\\': value += u'\\'; break;
        // An unknown escape keeps its backslash, so a quoting escape such as \" or \$ survives for
        // the command splitter.
        default: value += u'\\'; value += raw.at(i); break;
        }
    }
    return value;
}

}  // namespace

QStringList xdgDataFolders()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty())
        system = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders{home};
    // An empty part would otherwise become the folder "/applications".
    folders += system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

QString findDesktopEntry(const QString& desktopFileId)
{
    // A '/' would let the direct lookup leave the applications folder, as "../x.desktop" does.
    if (!desktopFileId.endsWith(QLatin1String(".desktop")) || desktopFileId.contains(QLatin1Char('/')))
        return {};
    for (const QString& folder : xdgDataFolders()) {
        const QString found = findIn(folder + QStringLiteral("/applications"), desktopFileId);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString desktopEntryExec(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream lines(&file);
    bool inMainGroup = false;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        // Any other group header ends the main group, so the Exec of a "[Desktop Action ...]"
        // group is passed over.
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || !line.startsWith(QLatin1String("Exec")))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The key is compared whole, so "Exec = app" matches and "ExecFoo=app" does not. The split
        // is at the first '=', and later ones stay in the value.
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
            return unescapeStringValue(line.mid(equals + 1).trimmed());
    }
    return {};
}

}  // namespace platform
