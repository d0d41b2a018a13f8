/*
 * Lets GoogleTest show Qt strings in quotes; a list of a and b prints as { "a" "b" }, an empty one
 * as { }.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt strings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (const QString& item : list)
        *out << " \"" << item.toStdString() << '"';
    *out << " }";
}
