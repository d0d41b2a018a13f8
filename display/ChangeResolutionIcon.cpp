#include "display/ChangeResolutionIcon.h"

#include <QPainter>

namespace {

// The sixteen-colour palette the icon keeps to.
const QColor black(0, 0, 0);
const QColor darkGrey(128, 128, 128);
const QColor lightGrey(192, 192, 192);
const QColor white(255, 255, 255);
const QColor navy(0, 0, 128);
const QColor blue(0, 0, 255);
const QColor teal(0, 128, 128);
const QColor cyan(0, 255, 255);
const QColor maroon(128, 0, 0);
const QColor red(255, 0, 0);
const QColor olive(128, 128, 0);
const QColor yellow(255, 255, 0);

void fill(QPainter& painter, int left, int top, int width, int height, const QColor& colour)
{
    painter.fillRect(left, top, width, height, colour);
}

void drawMonitor(QPainter& painter)
{
    fill(painter, 2, 2, 24, 19, black);         // case outline
    fill(painter, 3, 3, 22, 17, lightGrey);     // case
    fill(painter, 3, 3, 22, 1, white);          // lit top edge
    fill(painter, 5, 5, 18, 12, black);         // screen bezel
    fill(painter, 6, 6, 16, 10, navy);          // screen
    fill(painter, 6, 6, 16, 3, blue);           // sky of a desktop picture
    fill(painter, 7, 12, 6, 4, teal);           // hill
    fill(painter, 18, 7, 2, 2, cyan);           // sun
    fill(painter, 20, 18, 3, 1, darkGrey);      // power light recess
    fill(painter, 11, 21, 6, 2, darkGrey);      // neck
    fill(painter, 7, 23, 14, 2, black);         // foot outline
    fill(painter, 8, 23, 12, 1, lightGrey);     // foot
}

void drawRuler(QPainter& painter)
{
    fill(painter, 1, 26, 30, 5, black);
    fill(painter, 2, 27, 28, 3, yellow);
    for (int x = 3; x < 30; x += 3)
        fill(painter, x, 27, 1, x % 9 == 0 ? 2 : 1, black);
    fill(painter, 2, 29, 28, 1, olive);         // shadowed lower edge
}

void drawBrush(QPainter& painter)
{
    // Handle from the upper right down to the ferrule, one step per row.
    for (int step = 0; step < 9; ++step) {
        fill(painter, 29 - step, 6 + step, 2, 1, maroon);
        fill(painter, 30 - step, 6 + step, 1, 1, red);
    }
    fill(painter, 19, 15, 3, 2, darkGrey);      // ferrule
    fill(painter, 20, 15, 1, 1, white);
    fill(painter, 17, 17, 3, 2, black);         // bristles
    fill(painter, 16, 19, 2, 1, black);
    fill(painter, 15, 20, 2, 1, red);           // wet paint at the tip
}

} // namespace

QPixmap ChangeResolutionIcon()
{
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    drawMonitor(painter);
    drawRuler(painter);
    drawBrush(painter);
    return icon;
}
