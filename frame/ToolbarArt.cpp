/*
 * Paints the toolbar's button pictures with QPainter at run time. Each picture starts in
 * drawImage, which lays a shaded disc on a transparent image and then one glyph on top, in the
 * colours of the Palette it is given. The normal pictures go side by side into one strip, and the
 * grey ones into a list; both walk kOrder, so a position means the same button in either. Both
 * public functions make pixmaps, so a QGuiApplication must exist before they are called.
 */
#include "frame/ToolbarArt.h"

#include <QPainter>
#include <QPainterPath>

namespace toolbar_art {

namespace {

// The palettes below are filled by position, so a change in the order of these fields must be made
// there too.
struct Palette {
    QColor discLight;
    QColor discDark;
    QColor rim;
    QColor glyph;
    QColor glyphShade;
};

const Palette kNormal{QColor(0x5a, 0x9b, 0xf0), QColor(0x1c, 0x4f, 0xb0), QColor(0x12, 0x36, 0x7a), Qt::white, QColor(0xf2, 0xc9, 0x4c)};
const Palette kGrey{QColor(0xd4, 0xd4, 0xd4), QColor(0xa6, 0xa6, 0xa6), QColor(0x8c, 0x8c, 0x8c), QColor(0xf4, 0xf4, 0xf4), QColor(0xe0, 0xe0, 0xe0)};

enum class Glyph { OpenFolder, SkipBack, SkipForward, Question };

void drawDisc(QPainter& p, const Palette& c)
{
    // The light centre sits up and to the left of the disc's middle at (12, 12), which makes the
    // disc look lit from that corner.
    QRadialGradient fill(QPointF(9, 8), 15);
    fill.setColorAt(0, c.discLight);
    fill.setColorAt(1, c.discDark);
    p.setBrush(fill);
    p.setPen(QPen(c.rim, 1));
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

void drawFolder(QPainter& p, const Palette& c)
{
    p.setPen(QPen(c.rim, 0.8));
    p.setBrush(c.glyph);
    QPainterPath back;
    back.moveTo(6, 8);
    back.lineTo(10, 8);
    back.lineTo(11, 9.5);
    back.lineTo(17, 9.5);
    back.lineTo(17, 16.5);
    back.lineTo(6, 16.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(c.glyphShade);
    QPainterPath front;
    front.moveTo(7.5, 11.5);
    front.lineTo(19, 11.5);
    front.lineTo(17, 16.5);
    front.lineTo(6, 16.5);
    front.closeSubpath();
    p.drawPath(front);
}

void drawSkip(QPainter& p, const Palette& c, bool forward)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c.glyph);
    // Drawn for "forward" and mirrored for "back".
    p.save();
    // The scale applies to the points first and the shift second, so x becomes 24 - x: the bar
    // from 16.5 to 18.3 lands on 5.7 to 7.5.
    if (!forward) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    const QPolygonF first{{7, 7.5}, {12, 12}, {7, 16.5}};
    const QPolygonF second{{11.5, 7.5}, {16.5, 12}, {11.5, 16.5}};
    p.drawPolygon(first);
    p.drawPolygon(second);
    p.drawRect(QRectF(16.5, 7.5, 1.8, 9));
    p.restore();
}

void drawQuestion(QPainter& p, const Palette& c)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the sign the same size in the 24-pixel image whatever the screen's
    // DPI.
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.glyph);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
}

// Drawn as 32-bit images whatever the screen's depth: a pixmap takes the
// screen's format, and text drawn into a 16-bit one comes out garbled.
QImage drawImage(Glyph glyph, const Palette& c)
{
    QImage image(ImageSize, ImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawDisc(p, c);
    switch (glyph) {
    case Glyph::OpenFolder: drawFolder(p, c); break;
    case Glyph::SkipBack: drawSkip(p, c, false); break;
    case Glyph::SkipForward: drawSkip(p, c, true); break;
    case Glyph::Question: drawQuestion(p, c); break;
    }
    return image;
}

constexpr Glyph kOrder[] = {Glyph::OpenFolder, Glyph::SkipBack, Glyph::SkipForward, Glyph::Question};

} // namespace

QPixmap buttonStrip()
{
    // The factor 4 must match the number of entries in kOrder; a further glyph would be drawn past
    // the right edge and lost.
    QImage strip(ImageSize * 4, ImageSize, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    int x = 0;
    for (const Glyph glyph : kOrder) {
        p.drawImage(x, 0, drawImage(glyph, kNormal));
        x += ImageSize;
    }
    p.end();
    return QPixmap::fromImage(strip);
}

std::vector<QPixmap> disabledImages()
{
    std::vector<QPixmap> images;
    for (const Glyph glyph : kOrder)
        images.push_back(QPixmap::fromImage(drawImage(glyph, kGrey)));
    return images;
}

} // namespace toolbar_art
