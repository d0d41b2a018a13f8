// From choosing a file to the first painted frame, for a 6000 x 4000 JPEG in
// a folder of 10,000 files, side by side with the decode alone and the folder
// scan alone; and from Next or Previous to the first painted frame between
// two such pictures, with the neighbour decoded ahead and without. Read the
// medians of one run as ratios.
#include "frame/CPictalFrame.h"
#include "frame/CommandIds.h"
#include "imaging/NeighbourCache.h"
#include "imaging/CxImage.h"
#include "platform/files/SettingsStore.h"
#include "viewing/CPicturePane.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QImage photoLike(int seed)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(0.5, QColor(220, 180, 90 + seed * 40));
    gradient.setColorAt(1, QColor(40, 120, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 4000; ++i)
        painter.fillRect((i * 7919 + seed * 31) % 6000, (i * 104729) % 4000, 40 + i % 90, 30 + i % 70,
                         QColor::fromHsv((i + seed * 90) % 360, 150, 200));
    return image;
}

struct Corpus {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    QString picture = folder + QStringLiteral("photo05000.jpg");
    // A folder of two pictures to step between.
    QTemporaryDir pairDir;
    QString first = pairDir.filePath(QStringLiteral("a.jpg"));
    QString second = pairDir.filePath(QStringLiteral("b.jpg"));

    Corpus()
    {
        photoLike(0).save(picture, "JPEG", 90);
        photoLike(1).save(first, "JPEG", 90);
        photoLike(2).save(second, "JPEG", 90);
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

// Pictures decode off the interface thread: an open ends when its picture
// is shown (and painted, as the view repaints it at once).
void waitUntilShown(CPictalFrame& frame)
{
    while (frame.IsLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct ShownFrame {
    QTemporaryDir settingsDir;
    platform::SettingsStore settings{settingsDir.filePath(QStringLiteral("s.conf"))};
    CPictalFrame frame{settings};

    ShownFrame()
    {
        frame.LoadFrame();
        frame.resize(1920, 1080);
        frame.show();
        QApplication::processEvents();
    }
};

// Open and list the first picture of a folder, with the view's synchronous
// repaint of the new picture. Close between opens, so nothing is held.
void OpenToFirstPaint(benchmark::State& state)
{
    ShownFrame shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.frame.pane().ClosePicture();
        state.ResumeTiming();
        shown.frame.OpenAndList(corpus().picture);
        waitUntilShown(shown.frame);
        benchmark::DoNotOptimize(shown.frame.pane().currentPosition);
    }
}

// Next and Previous in turn between the two pictures of a folder, until the
// new picture is painted. With range(0) set the neighbour is ready (it is the
// picture just left); otherwise everything held is dropped before each step.
void StepToFirstPaint(benchmark::State& state)
{
    const bool ready = state.range(0) != 0;
    ShownFrame shown;
    CPicturePane& pane = shown.frame.pane();
    shown.frame.OpenAndList(corpus().first);
    waitUntilShown(shown.frame);
    for (auto _ : state) {
        state.PauseTiming();
        const bool forward = pane.currentPosition == 0;
        const QString target = forward ? corpus().second : corpus().first;
        if (!ready)
            pane.holder().DropDecodedAhead();
        while (ready && !pane.holder().neighbourCache().heldPaths().contains(target))
            QThread::msleep(1);
        state.ResumeTiming();
        shown.frame.SendCommand(forward ? cmd::NextImage : cmd::PreviousImage);
        waitUntilShown(shown.frame);
        benchmark::DoNotOptimize(pane.currentPosition);
    }
}

} // namespace

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ScanFolderOnly)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(StepToFirstPaint)->ArgName("ready")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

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
