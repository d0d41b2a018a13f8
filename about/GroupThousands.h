#pragma once

#include <QString>

// "1234567" becomes "1,234,567": a comma between groups of three digits
// counted from the right, whatever the locale.
QString GroupThousands(const QString& digits);
