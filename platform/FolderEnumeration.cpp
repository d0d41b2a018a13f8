#include "platform/FolderEnumeration.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>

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

// Compares the digit runs starting at a and b by value, then by length
// (fewer leading zeros first); advances both past their runs.
int compareNumbers(const char16_t*& a, const char16_t* endA, const char16_t*& b, const char16_t* endB)
{
    const char16_t* const startA = a;
    const char16_t* const startB = b;
    while (a < endA && *a == u'0')
        ++a;
    while (b < endB && *b == u'0')
        ++b;
    const char16_t* const digitsA = a;
    const char16_t* const digitsB = b;
    while (a < endA && isDigit(*a))
        ++a;
    while (b < endB && isDigit(*b))
        ++b;
    const auto lengthA = a - digitsA, lengthB = b - digitsB;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    for (std::ptrdiff_t k = 0; k < lengthA; ++k) {
        if (digitsA[k] != digitsB[k])
            return digitsA[k] < digitsB[k] ? -1 : 1;
    }
    const auto runA = a - startA, runB = b - startB;
    return runA == runB ? 0 : (runA < runB ? -1 : 1);
}

int caseInsensitiveNatural(const QString& first, const QString& second)
{
    const auto* a = reinterpret_cast<const char16_t*>(first.constData());
    const auto* b = reinterpret_cast<const char16_t*>(second.constData());
    const char16_t* const endA = a + first.size();
    const char16_t* const endB = b + second.size();
    while (a < endA && b < endB) {
        if (isDigit(*a) && isDigit(*b)) {
            if (const int c = compareNumbers(a, endA, b, endB))
                return c;
            continue;
        }
        const char16_t ca = folded(*a), cb = folded(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++a;
        ++b;
    }
    if (a < endA)
        return 1;
    return b < endB ? -1 : 0;
}

int compareBytes(const QString& a, const QString& b)
{
    const int c = std::strcmp(QFile::encodeName(a).constData(), QFile::encodeName(b).constData());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int naturalCompare(const QString& a, const QString& b)
{
    if (const int c = caseInsensitiveNatural(a, b))
        return c;
    return compareBytes(a, b);
}

std::optional<QStringList> listFolder(const QString& folder)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(QFile::encodeName(folder).constData()), closedir);
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(QFile::decodeName(entry->d_name));
    }
    std::sort(names.begin(), names.end(), [](const QString& x, const QString& y) { return naturalCompare(x, y) < 0; });
    return names;
}

} // namespace platform
