/*
 * Converts file names between bytes and QString. Decoding copies well-formed UTF-8 in stretches
 * and turns each byte outside them into one code unit, 0xDC00 plus the byte. Encoding cuts the
 * name at those units and takes the offset off again, so both directions must keep to the range
 * isEscapedByte() tests.
 */
#include "platform/files/NativeFileName.h"

#include <cstring>

namespace platform {

namespace {

// Length of the well-formed UTF-8 sequence at text (at most end - text bytes
// long), or 0 when none starts there: overlong forms, surrogates and values
// past U+10FFFF are not well formed.
std::size_t wellFormedLength(const unsigned char* text, const unsigned char* end)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // These bounds apply to the second byte alone: E0 and F0 raise the lower one against overlong
    // forms, ED lowers the upper one against surrogates, and F4 lowers it to stop at U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut short by the end is refused before its second
    // byte is read.
    if (static_cast<std::size_t>(end - text) < length || text[1] < low || text[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    }
    return length;
}

// Also true for the second half of some surrogate pairs; the loop in encodeFileName() tells those
// apart.
bool hasEscapedByte(const QString& name)
{
    for (const QChar c : name) {
        if (isEscapedByte(c.unicode()))
            return true;
    }
    return false;
}

} // namespace

QString decodeFileName(const char* bytes)
{
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    const auto* const end = text + std::strlen(bytes);
    QString name;
    name.reserve(end - text);
    const auto* valid = text; // start of the pending well-formed stretch
    while (text < end) {
        if (const std::size_t length = wellFormedLength(text, end)) {
            text += length;
            continue;
        }
        name += QString::fromUtf8(reinterpret_cast<const char*>(valid), text - valid);
        // Only one byte is escaped before scanning resumes at the next, so a truncated E2 82 at
        // the end becomes U+DCE2 U+DC82.
        name += QChar(static_cast<char16_t>(0xDC00 + *text));
        valid = ++text;
    }
    name += QString::fromUtf8(reinterpret_cast<const char*>(valid), text - valid);
    return name;
}

QByteArray encodeFileName(const QString& name)
{
    if (!hasEscapedByte(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // After a high surrogate the unit is half of a real character, as in U+1F480 (D83D DC80),
        // and stays in the stretch for toUtf8().
        if (!isEscapedByte(unit) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).mid(start, i - start).toUtf8();
        bytes += static_cast<char>(unit - 0xDC00);
        start = i + 1;
    }
    bytes += QStringView(name).mid(start).toUtf8();
    return bytes;
}

} // namespace platform
