// Full repaints of a 1920 x 1080 picture view over a 6000 x 4000 picture at
// several zooms, against filling the same window once with a solid colour
// (the memory-bandwidth floor), and one-line scrolls of the same view. At
// 10 % that picture fits the window, so scrolling there uses a tall one
// (2000 x 12000), whose full repaint is measured as well. A full repaint
// of the view includes Qt's scroll bars; the client repaint is what the
// view paints itself, and the bars and a bare scroll of the filled window
// are measured alone, to show where the time goes.
#include "imaging/CxImage.h"
#include "viewing/CPictureView.h"
#include "viewing/ScrollRequest.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QSize ViewSize(1920, 1080);
const QSize PictureSize(6000, 4000);
const QSize TallPictureSize(2000, 12000);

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

QImage Pattern(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return picture;
}

struct Scene {
    Scene()
    {
        const QSize sizes[] = {PictureSize, TallPictureSize};
        for (int i = 0; i < 2; ++i) {
            const QString path = folder.filePath(QStringLiteral("picture%1.bmp").arg(i));
            Pattern(sizes[i]).save(path, "BMP");
            images[i].Load(path, 0);
        }

        for (QWidget* window : {&viewWindow, &fillWindow}) {
            window->setWindowFlag(Qt::FramelessWindowHint);
            window->resize(ViewSize);
        }
        view.Create(&viewWindow, 100);
        view.setGeometry(QRect(QPoint(0, 0), ViewSize));
        view.SetPicture(&images[0]);
        fill.setParent(&fillWindow);
        fill.setAttribute(Qt::WA_OpaquePaintEvent);
        fill.setGeometry(QRect(QPoint(0, 0), ViewSize));
        viewWindow.show();
        fillWindow.show();
        QCoreApplication::processEvents();
    }

    // Shows picture 0 (6000 x 4000) or 1 (the tall one) at zoom; false when
    // it did not decode.
    bool Show(std::int64_t picture, std::int64_t zoom)
    {
        CxImage& image = images[picture];
        if (!image.IsValid())
            return false;
        view.SetPicture(&image);
        view.SetZoom(static_cast<int>(zoom));
        QCoreApplication::processEvents();
        return true;
    }

    QTemporaryDir folder;
    CxImage images[2];
    QWidget viewWindow;
    QWidget fillWindow;
    CountingView view;
    SolidFill fill;
};

// Made by main once the application exists, and gone before it: its
// widgets must not outlive the application.
Scene* theScene = nullptr;

Scene& TheScene()
{
    return *theScene;
}

void BM_SolidFill(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
        scene.fill.repaint();
    state.counters["pixels"] = ViewSize.width() * ViewSize.height();
}
BENCHMARK(BM_SolidFill)->Unit(benchmark::kMicrosecond);

// The floor of any one-line scroll: the filled window's pixels moved by a
// line in the backing store and the uncovered strip filled at once.
void BM_SolidFillScroll(benchmark::State& state)
{
    Scene& scene = TheScene();
    const int line = scene.view.GetLineStep().height();
    int dy = -line;
    for (auto _ : state) {
        scene.fill.scroll(0, dy);
        QCoreApplication::sendPostedEvents(scene.fill.window(), QEvent::UpdateRequest);
        dy = -dy;
    }
}
BENCHMARK(BM_SolidFillScroll)->Unit(benchmark::kMicrosecond);

// Arguments: zoom, picture (0: 6000 x 4000, 1: the tall one).
void BM_FullRepaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Show(state.range(1), state.range(0)))
        state.SkipWithError("the picture did not decode");
    for (auto _ : state)
        scene.view.repaint();
}
BENCHMARK(BM_FullRepaint)
    ->Args({10, 0})->Args({25, 0})->Args({33, 0})->Args({100, 0})->Args({300, 0})->Args({1000, 0})->Args({10, 1})
    ->Unit(benchmark::kMicrosecond);

// The client area alone, scroll bars excluded. Arguments as above.
void BM_ClientRepaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Show(state.range(1), state.range(0)))
        state.SkipWithError("the picture did not decode");
    for (auto _ : state)
        scene.view.repaint(scene.view.ClientRectLogical());
}
BENCHMARK(BM_ClientRepaint)
    ->Args({10, 0})->Args({25, 0})->Args({33, 0})->Args({100, 0})->Args({300, 0})->Args({1000, 0})->Args({10, 1})
    ->Unit(benchmark::kMicrosecond);

// Qt's two scroll bars alone, as the view shows them at 100 %.
void BM_ScrollBarsRepaint(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.Show(0, 100))
        state.SkipWithError("the picture did not decode");
    const QList<QScrollBar*> bars = scene.view.findChildren<QScrollBar*>();
    for (auto _ : state) {
        for (QScrollBar* bar : bars)
            bar->repaint();
    }
    state.counters["bars"] = static_cast<double>(bars.size());
}
BENCHMARK(BM_ScrollBarsRepaint)->Unit(benchmark::kMicrosecond);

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
            scene.images[0].Draw(dc, 0, 0, width, height, target.rect());
    }
}
BENCHMARK(BM_KitDrawOnly)->Arg(0)->Arg(10)->Arg(25)->Arg(33)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One line down (or up, at the end) and its repaint, as an arrow key does
// it: the pixels move, the uncovered strip is drawn at once. Arguments as
// for the full repaint; the counters say what each scroll repainted.
void BM_OneLineScroll(benchmark::State& state)
{
    Scene& scene = TheScene();
    CountingView& view = scene.view;
    if (!scene.Show(state.range(1), state.range(0)))
        state.SkipWithError("the picture did not decode");
    view.clientPixels = 0;
    view.underBarPixels = 0;
    long long scrolls = 0;
    bool down = true;
    for (auto _ : state) {
        const ScrollRequest request = down ? ScrollRequest::LineDown : ScrollRequest::LineUp;
        if (view.ScrollByCode(VerticalScrollCode(request), 0, true))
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
BENCHMARK(BM_OneLineScroll)->Args({10, 1})->Args({100, 0})->Args({300, 0})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Scene scene;
    theScene = &scene;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
