#pragma once

#include <QString>

// Whether an extension (with its dot) is one of the sixteen that enter the
// folder list, regardless of letter case. The decoder is still chosen by
// content.
bool isPictureExtension(const QString& extension);
