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

long long Area(const QRegion& region)
{
    long long area = 0;
    for (const QRect& part : region)
        area += static_cast<long long>(part.width()) * part.height();
    return area;
}

// The picture view, counting the pixels each paint covers: those of the
// client area, and those under the scroll bars, which Qt repaints when a
// bar moves its thumb.
class CountingView : public CPictureView {
public:
    long long clientPixels = 0;
    long long underBarPixels = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        const QRegion client = e->region() & ClientRectLogical();
        clientPixels += Area(client);
        underBarPixels += Area(e->region() - client);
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

// The imaging kit's own share: the same zooms drawn straight into an
// image of the window's size, and the solid fill of that image.
void BM_KitDrawOnly(benchmark::State& state)
{
    Scene& scene = TheScene();
    const int zoom = static_cast<int>(state.range(0));
    QImage target(ViewSize, QImage::Format_RGB32);
    const long width = static_cast<long>(PictureSize.width()) * zoom / 100;
    const long height = static_cast<long>(PictureSize.height()) * zoom / 100;
    for (auto _ : state) {
        QPainter dc(&target);
        if (zoom == 0)
            dc.fillRect(target.rect(), QColor(240, 240, 240));
        else
            scene.image.Draw(dc, 0, 0, width, height, target.rect());
    }
}
BENCHMARK(BM_KitDrawOnly)->Arg(0)->Arg(10)->Arg(33)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Window pixels one line scroll repaints, against the uncovered strip.
void BM_OneLineScroll(benchmark::State& state)
{
    Scene& scene = TheScene();
    CountingView& view = scene.view;
    view.SetZoom(static_cast<int>(state.range(0)));
    QCoreApplication::processEvents();
    view.clientPixels = 0;
    view.underBarPixels = 0;
    long long scrolls = 0;
    bool down = true;
    for (auto _ : state) {
        if (view.ScrollByCode(VerticalScrollCode(down ? LineDown : LineUp), 0, true))
            ++scrolls;
        else
            down = !down;
    }
    const QSize client = view.GetClientSize();
    const double perScroll = scrolls ? 1.0 / static_cast<double>(scrolls) : 0;
    state.counters["client_px_per_scroll"] = static_cast<double>(view.clientPixels) * perScroll;
    state.counters["under_bar_px_per_scroll"] = static_cast<double>(view.underBarPixels) * perScroll;
    state.counters["strip_px"] = client.width() * view.GetLineStep().height();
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
