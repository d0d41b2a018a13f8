// Full repaints of a 1920 x 1080 picture view over a 6000 x 4000 picture at
// several zooms, against filling the same window once with a solid colour
// (the memory-bandwidth floor), and the pixels a one-line scroll repaints.
#include "imaging/CxImage.h"
#include "viewing/CPictureView.h"
#include "viewing/ScrollRequest.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QSize ViewSize(1920, 1080);
const QSize PictureSize(6000, 4000);

// The picture view, counting the window pixels each paint covers.
class CountingView : public CPictureView {
public:
    long long paintedPixels = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        for (const QRect& part : e->region())
            paintedPixels += static_cast<long long>(part.width()) * part.height();
        CPictureView::paintEvent(e);
    }
};

// The floor: one solid fill of the whole window per paint.
class SolidFill : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        dc.fillRect(rect(), QColor(240, 240, 240));
    }
};

struct Scene {
    Scene()
    {
        QImage picture(PictureSize, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
        }
        const QString path = folder.filePath("big.bmp");
        picture.save(path, "BMP");
        image.Load(path, 0);

        for (QWidget* window : {&viewWindow, &fillWindow}) {
            window->setWindowFlag(Qt::FramelessWindowHint);
            window->resize(ViewSize);
        }
        view.Create(&viewWindow, 100);
        view.setGeometry(QRect(QPoint(0, 0), ViewSize));
        view.SetPicture(&image);
        fill.setParent(&fillWindow);
        fill.setAttribute(Qt::WA_OpaquePaintEvent);
        fill.setGeometry(QRect(QPoint(0, 0), ViewSize));
        viewWindow.show();
        fillWindow.show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    CxImage image;
    QWidget viewWindow;
    QWidget fillWindow;
    CountingView view;
    SolidFill fill;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_SolidFill(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
        scene.fill.repaint();
    state.counters["pixels"] = ViewSize.width() * ViewSize.height();
}
BENCHMARK(BM_SolidFill)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.view.SetZoom(static_cast<int>(state.range(0)));
    if (!scene.image.IsValid())
        state.SkipWithError("the picture did not decode");
    for (auto _ : state)
        scene.view.repaint();
}
BENCHMARK(BM_FullRepaint)->Arg(10)->Arg(33)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Window pixels one line scroll repaints, against the uncovered strip.
void BM_OneLineScroll(benchmark::State& state)
{
    Scene& scene = TheScene();
    CountingView& view = scene.view;
    view.SetZoom(static_cast<int>(state.range(0)));
    QCoreApplication::processEvents();
    long long painted = 0;
    long long scrolls = 0;
    bool down = true;
    for (auto _ : state) {
        view.paintedPixels = 0;
        if (view.ScrollByCode(VerticalScrollCode(down ? LineDown : LineUp), 0, true))
            ++scrolls;
        else
            down = !down;
        painted += view.paintedPixels;
    }
    const QSize client = view.GetClientSize();
    state.counters["painted_per_scroll"] = scrolls ? static_cast<double>(painted) / scrolls : 0;
    state.counters["strip"] = client.width() * view.GetLineStep().height();
}
BENCHMARK(BM_OneLineScroll)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
