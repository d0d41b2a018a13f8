#include "platform/files/FolderEnumeration.h"

#include "platform/files/NativeFileName.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <string_view>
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
void appendNaturalKey(const QString& name, std::u16string& key)
{
    const auto* c = reinterpret_cast<const char16_t*>(name.constData());
    const char16_t* const end = c + name.size();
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
}

std::u16string naturalKey(const QString& name)
{
    std::u16string key;
    appendNaturalKey(name, key);
    return key;
}

// A name's key as a span of the shared key buffer; small, so the sort moves
// no strings.
struct SortEntry {
    std::size_t keyStart;
    std::size_t keyLength;
    qsizetype index;
};

int compareBytes(const QString& a, const QString& b)
{
    const int c = std::strcmp(encodeFileName(a).constData(), encodeFileName(b).constData());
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
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(encodeFileName(folder).constData()), closedir);
    if (!dir)
        return std::nullopt;
    // Large folders are listed on every step, so each name's key is made
    // once, into one buffer, and the sort compares keys as code-unit strings.
    QStringList unsorted;
    std::u16string keys;
    std::vector<SortEntry> entries;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString& name = unsorted.emplace_back(decodeFileName(entry->d_name));
        const std::size_t start = keys.size();
        appendNaturalKey(name, keys);
        entries.push_back({start, keys.size() - start, unsorted.size() - 1});
    }
    const std::u16string_view allKeys(keys);
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& x, const SortEntry& y) {
        const int c = allKeys.substr(x.keyStart, x.keyLength).compare(allKeys.substr(y.keyStart, y.keyLength));
        if (c != 0)
            return c < 0;
        return compareBytes(unsorted.at(x.index), unsorted.at(y.index)) < 0;
    });
    QStringList names;
    names.reserve(unsorted.size());
    for (const SortEntry& e : entries)
        names.push_back(unsorted.at(e.index));
    return names;
}

} // namespace platform
