/*
 * Copies the digits left to right, adding commas by how many digits remain.
 */
#include "about/GroupThousands.h"

QString GroupThousands(const QString& digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Without the i > 0 test, "123" would become ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits[i];
    }
    return grouped;
}
