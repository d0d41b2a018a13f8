#pragma once

#include <QString>

// The program's string resources.
namespace resource_strings {

inline QString title() { return QStringLiteral("Corvane Lumora 2003"); }   // 128
inline QString applicationName() { return QStringLiteral("Lumora"); }       // 57344

} // namespace resource_strings
