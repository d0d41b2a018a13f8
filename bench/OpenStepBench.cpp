// From choosing a file to the first painted frame, for a 6000 x 4000 JPEG in
// a folder of 10,000 files, side by side with the decode alone and the folder
// scan alone. Read the three medians of one run as ratios.
#include "frame/CPictalFrame.h"
#include "imaging/CxImage.h"
#include "platform/SettingsStore.h"
#include "viewing/CPicturePane.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Corpus {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    QString picture = folder + QStringLiteral("photo05000.jpg");

    Corpus()
    {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(30, 90, 160));
        gradient.setColorAt(0.5, QColor(220, 180, 90));
        gradient.setColorAt(1, QColor(40, 120, 60));
        painter.fillRect(image.rect(), gradient);
        for (int i = 0; i < 4000; ++i)
            painter.fillRect((i * 7919) % 6000, (i * 104729) % 4000, 40 + i % 90, 30 + i % 70,
                             QColor::fromHsv(i % 360, 150, 200));
        painter.end();
        image.save(picture, "JPEG", 90);
        for (int i = 0; i < 10000; ++i) {
            if (i == 5000)
                continue;
            QFile(folder + QStringLiteral("photo%1.jpg").arg(i, 5, 10, QChar(u'0'))).open(QIODevice::WriteOnly);
        }
    }
};

Corpus& corpus()
{
    static Corpus instance;
    return instance;
}

void DecodeOnly(benchmark::State& state)
{
    CxImage image;
    for (auto _ : state) {
        image.Load(corpus().picture);
        benchmark::DoNotOptimize(image.IsValid());
    }
}

void ScanFolderOnly(benchmark::State& state)
{
    QTemporaryDir settingsDir;
    platform::SettingsStore settings(settingsDir.filePath(QStringLiteral("s.conf")));
    CPictalFrame frame(settings);
    frame.LoadFrame();
    for (auto _ : state) {
        frame.ScanFolder(corpus().folder, QStringLiteral("photo05000.jpg"));
        benchmark::DoNotOptimize(frame.pane().folderList.size());
    }
}

// Open and list, with the view's synchronous repaint of the new picture.
void OpenToFirstPaint(benchmark::State& state)
{
    QTemporaryDir settingsDir;
    platform::SettingsStore settings(settingsDir.filePath(QStringLiteral("s.conf")));
    CPictalFrame frame(settings);
    frame.LoadFrame();
    frame.resize(1920, 1080);
    frame.show();
    QApplication::processEvents();
    for (auto _ : state) {
        frame.OpenAndList(corpus().picture);
        benchmark::DoNotOptimize(frame.pane().currentPosition);
    }
}

} // namespace

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ScanFolderOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    corpus();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
