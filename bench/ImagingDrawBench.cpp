// CxImage::Draw into a window-sized target: the picture's size and zoom
// should hardly matter, the window's size should.
#include "imaging/CxImage.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A saved PNG of the given size, loaded through CxImage.
CxImage pictureOf(int width, int height)
{
    static QTemporaryDir dir;
    QImage source(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    const QString path = dir.filePath(QStringLiteral("%1x%2.png").arg(width).arg(height));
    source.save(path, "PNG", 0);
    CxImage image;
    image.Load(path);
    return image;
}

// Arguments: picture width, picture height, zoom percent; window 1280 x 1024.
void drawIntoWindow(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const long zoom = state.range(2);
    const CxImage image = pictureOf(width, height);
    QImage window(1280, 1024, QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::gray);
    for (auto _ : state) {
        QPainter painter(&window);
        image.Draw(painter, 0, 0, width * zoom / 100, height * zoom / 100, window.rect());
    }
}

BENCHMARK(drawIntoWindow)
    ->Args({1280, 1024, 100})
    ->Args({6000, 4000, 100})
    ->Args({6000, 4000, 33})
    ->Args({6000, 4000, 250})
    ->Args({640, 512, 200})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
