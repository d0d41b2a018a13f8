#pragma once

#include <QByteArray>
#include <QString>

// File names here are bytes, and not every name is valid UTF-8. These keep a
// name's bytes through a QString: valid UTF-8 decodes as usual, and each byte
// of an invalid sequence becomes a lone surrogate U+DC80..U+DCFF, which valid
// UTF-8 never produces. So every name survives the round trip from a folder
// listing to opening the file, and no two names become one string.
namespace platform {

QString decodeFileName(const char* bytes);
QByteArray encodeFileName(const QString& name);

// True for the stand-in of one undecodable byte.
inline bool isEscapedByte(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

} // namespace platform
