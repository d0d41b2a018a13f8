#include "platform/FolderEnumeration.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace platform {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Compares the digit runs starting at i and j by value, then by length
// (fewer leading zeros first); advances both past their runs.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j)
{
    const qsizetype startA = i, startB = j;
    while (i < a.size() && a[i] == u'0')
        ++i;
    while (j < b.size() && b[j] == u'0')
        ++j;
    const qsizetype digitsA = i, digitsB = j;
    while (i < a.size() && isDigit(a[i]))
        ++i;
    while (j < b.size() && isDigit(b[j]))
        ++j;
    const qsizetype lengthA = i - digitsA, lengthB = j - digitsB;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    for (qsizetype k = 0; k < lengthA; ++k) {
        if (a[digitsA + k] != b[digitsB + k])
            return a[digitsA + k] < b[digitsB + k] ? -1 : 1;
    }
    const qsizetype runA = i - startA, runB = j - startB;
    return runA == runB ? 0 : (runA < runB ? -1 : 1);
}

int caseInsensitiveNatural(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int c = compareNumbers(a, i, b, j))
                return c;
            continue;
        }
        const char16_t ca = a[i].toCaseFolded().unicode();
        const char16_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

struct Entry {
    QString name;
    QByteArray bytes;
};

} // namespace

int naturalCompare(const QString& a, const QString& b)
{
    if (const int c = caseInsensitiveNatural(a, b))
        return c;
    const QByteArray ba = QFile::encodeName(a), bb = QFile::encodeName(b);
    const int c = std::strcmp(ba.constData(), bb.constData());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::optional<QStringList> listFolder(const QString& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(QFile::encodeName(folder).constData()), closedir);
    if (!dir)
        return std::nullopt;
    std::vector<Entry> entries;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        entries.push_back({QFile::decodeName(entry->d_name), QByteArray(entry->d_name)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (const int c = caseInsensitiveNatural(x.name, y.name))
            return c < 0;
        return std::strcmp(x.bytes.constData(), y.bytes.constData()) < 0;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (Entry& e : entries)
        names.push_back(std::move(e.name));
    return names;
}

} // namespace platform
