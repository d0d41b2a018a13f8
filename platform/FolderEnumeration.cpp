#include "platform/FolderEnumeration.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Case folding with a fast path for the ASCII names most folders hold.
char16_t folded(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    return QChar(c).toCaseFolded().unicode();
}

// A key whose code-unit order is the case-insensitive natural order: each
// character folded, and each digit run as a digit marker, its significant
// length, its significant digits and then its whole length, so runs compare
// by value and then by leading zeros, and against other characters as any
// digit would.
std::u16string naturalKey(const QString& name)
{
    const auto* c = reinterpret_cast<const char16_t*>(name.constData());
    const char16_t* const end = c + name.size();
    std::u16string key;
    key.reserve(static_cast<std::size_t>(name.size()) + 8);
    while (c < end) {
        if (!isDigit(*c)) {
            key.push_back(folded(*c++));
            continue;
        }
        const char16_t* const run = c;
        while (c < end && *c == u'0')
            ++c;
        const char16_t* const digits = c;
        while (c < end && isDigit(*c))
            ++c;
        key.push_back(u'0');
        key.push_back(static_cast<char16_t>(c - digits));
        key.append(digits, c);
        key.push_back(static_cast<char16_t>(c - run));
    }
    return key;
}

struct SortEntry {
    std::u16string key;
    QString name;
};

int compareBytes(const QString& a, const QString& b)
{
    const int c = std::strcmp(QFile::encodeName(a).constData(), QFile::encodeName(b).constData());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int naturalCompare(const QString& a, const QString& b)
{
    if (const int c = naturalKey(a).compare(naturalKey(b)))
        return c < 0 ? -1 : 1;
    return compareBytes(a, b);
}

std::optional<QStringList> listFolder(const QString& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(QFile::encodeName(folder).constData()), closedir);
    if (!dir)
        return std::nullopt;
    std::vector<SortEntry> entries;
    entries.reserve(256);
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        QString name = QFile::decodeName(entry->d_name);
        std::u16string key = naturalKey(name);
        entries.push_back({std::move(key), std::move(name)});
    }
    // Large folders are listed on every step, so each name's key is made
    // once and the sort compares keys as plain code-unit strings.
    std::sort(entries.begin(), entries.end(), [](const SortEntry& x, const SortEntry& y) {
        if (const int c = x.key.compare(y.key))
            return c < 0;
        return compareBytes(x.name, y.name) < 0;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries.size()));
    for (SortEntry& e : entries)
        names.push_back(std::move(e.name));
    return names;
}

} // namespace platform
