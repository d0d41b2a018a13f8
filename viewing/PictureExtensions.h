#pragma once

#include <QStringView>

// Whether an extension (with its dot) is one of the sixteen that enter the
// folder list, regardless of letter case. The decoder is still chosen by
// content.
bool isPictureExtension(QStringView extension);

// The extension of a file name, from its last dot, as the path splitting
// gives it; empty when the name has no dot.
QStringView extensionOf(QStringView fileName);
