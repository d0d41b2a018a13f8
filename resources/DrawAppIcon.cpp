// Draws the application icon, a framed landscape under a rising sun, at
// every size the desktop asks for. The PNGs it writes are committed under
// resources/icons; run it again after changing the drawing:
//
//   draw_app_icon resources/icons
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// The drawing is made on a 256-unit canvas and scaled to each size.
constexpr double kCanvas = 256.0;
// ApplicationIcon() looks for these same sizes by file name, so a size added here is not loaded
// until it is added there too.
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

// Both the clip for the picture and the frame's white line use this outline, which keeps the two
// edges together.
QPainterPath tileOutline()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(14, 14, 228, 228), 40, 40);
    return path;
}

void drawShadow(QPainter& painter)
{
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(16, 22, 228, 228), 40, 40);
    painter.fillPath(shadow, QColor(0, 0, 0, 70));
}

void drawSky(QPainter& painter)
{
    // The gradient runs from the tile's top edge, 14, to its bottom edge, 242. The fill covers the
    // whole canvas and counts on the caller's clip to cut it to the tile.
    QLinearGradient sky(0, 14, 0, 242);
    sky.setColorAt(0.0, QColor(0x1f, 0x5f, 0xc8));
    sky.setColorAt(0.7, QColor(0x7f, 0xc0, 0xf2));
    sky.setColorAt(1.0, QColor(0xc8, 0xe8, 0xfb));
    painter.fillRect(QRectF(0, 0, kCanvas, kCanvas), sky);
}

void drawSun(QPainter& painter)
{
    const QPointF centre(172, 88);
    QRadialGradient glow(centre, 76);
    glow.setColorAt(0.0, QColor(255, 244, 190, 200));
    // Fully transparent at radius 76, the ellipse's own radius, so the glow ends without a visible
    // rim.
    glow.setColorAt(1.0, QColor(255, 244, 190, 0));
    painter.setBrush(glow);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 76, 76);

    QRadialGradient disc(centre - QPointF(8, 8), 40);
    disc.setColorAt(0.0, QColor(0xff, 0xf6, 0xc0));
    disc.setColorAt(1.0, QColor(0xff, 0xb3, 0x20));
    painter.setBrush(disc);
    painter.drawEllipse(centre, 32, 32);
}

void drawLand(QPainter& painter)
{
    QPainterPath mountains;
    mountains.moveTo(0, 200);
    mountains.lineTo(70, 112);
    mountains.lineTo(112, 160);
    mountains.lineTo(150, 124);
    mountains.lineTo(256, 212);
    mountains.lineTo(256, 256);
    mountains.lineTo(0, 256);
    mountains.closeSubpath();
    QLinearGradient rock(0, 112, 0, 220);
    rock.setColorAt(0.0, QColor(0x3d, 0x6f, 0x8f));
    rock.setColorAt(1.0, QColor(0x25, 0x4a, 0x66));
    painter.fillPath(mountains, rock);

    // Painted after the mountains so that it hides their feet. Both shapes run down to 256, below
    // the tile, and are cut by the clip.
    QPainterPath hill;
    hill.moveTo(0, 196);
    hill.cubicTo(60, 166, 150, 170, 256, 206);
    hill.lineTo(256, 256);
    hill.lineTo(0, 256);
    hill.closeSubpath();
    QLinearGradient grass(0, 170, 0, 242);
    grass.setColorAt(0.0, QColor(0x6c, 0xc2, 0x4a));
    grass.setColorAt(1.0, QColor(0x2e, 0x7d, 0x32));
    painter.fillPath(hill, grass);
}

void drawFrame(QPainter& painter, int size)
{
    // Small icons get a relatively heavier frame so it still reads.
    const double width = size <= 32 ? 22 : 14;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, width));
    painter.drawPath(tileOutline());
    painter.setPen(QPen(QColor(0x1b, 0x35, 0x5e), size <= 32 ? 8 : 4));
    QPainterPath outer;
    // The white line straddles the outline, so its outer edge lies half a width further out: 7
    // units for a width of 14, 11 for 22. The corner radius grows by the same amount, which keeps
    // the dark line parallel to the white one.
    const double grow = width / 2;
    outer.addRoundedRect(QRectF(14 - grow, 14 - grow, 228 + 2 * grow, 228 + 2 * grow), 40 + grow, 40 + grow);
    painter.drawPath(outer);
}

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the frame's outer edge inside the image at every size.
    const double scale = size / (kCanvas + 8);
    painter.scale(scale, scale);
    // Counted in canvas units because it follows the scaling. In the small sizes the dark line
    // reaches from -1 to 257; moved by 4 and 2 it spans 3 to 261 across and 1 to 259 down, within
    // the 264 units that fill the image.
    painter.translate(4, 2);
    drawShadow(painter);
    // The clip must end before the frame is drawn, since half of the frame's width lies outside
    // the tile.
    painter.save();
    painter.setClipPath(tileOutline());
    drawSky(painter);
    drawSun(painter);
    drawLand(painter);
    painter.restore();
    drawFrame(painter, size);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const int size : kSizes) {
        const QString path = folder.filePath(QStringLiteral("lumora-%1.png").arg(size));
        // The folder has to exist already, as saving does not create it. The first failure ends
        // the run with 1 and leaves the icons written before it in place; a wrong call ends with
        // 2.
        if (!drawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
