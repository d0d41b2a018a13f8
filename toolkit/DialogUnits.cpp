/*
 * Measures the font once in the constructor and scales template units by the two stored sizes;
 * rect and place build on x and y, so they round alike.
 */
#include "toolkit/DialogUnits.h"

#include <QFontMetrics>
#include <QWidget>

namespace {

// Rounded a * b / c, as the old platform's MulDiv.
int mulDiv(int a, int b, int c)
{
    // Widened before multiplying so the product cannot overflow. Halves round away from zero: 10
    // units at base width 7 give 70 / 4, which becomes 18, and -10 units give -18.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

int averageCharWidth(const QFontMetrics& metrics)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26 gives twice the average of the 52 letters; adding 1 before halving rounds a
    // half up: an advance of 338 gives 13, then 7.
    return (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
}

} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    m_baseWidth = averageCharWidth(metrics);
    m_baseHeight = metrics.height();
}

int DialogUnits::x(int units) const { return mulDiv(units, m_baseWidth, 4); }
int DialogUnits::y(int units) const { return mulDiv(units, m_baseHeight, 8); }
QSize DialogUnits::size(int width, int height) const { return {x(width), y(height)}; }

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    return {x(left), y(top), x(width), y(height)};
}

void DialogUnits::place(QWidget* control, int left, int top, int width, int height) const
{
    control->setGeometry(rect(left, top, width, height));
}
