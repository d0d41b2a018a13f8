#pragma once

#include "viewing/COXScrollWnd.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

// A content window that paints nothing and remembers what it was asked to
// paint, with the model's internals opened for the tests.
class RecordingWindow : public COXScrollWnd {
public:
    using COXScrollWnd::ComputeScrollNeeds;
    using COXScrollWnd::GetFullClientSize;
    using COXScrollWnd::GetScrollBarThickness;
    using COXScrollWnd::ScrollToPixelPosition;

    // Paint events that reached the client area, and what of it they
    // covered; the area under the bars is repainted with the bars.
    int paints = 0;
    QRegion painted;

    void ResetPaints()
    {
        paints = 0;
        painted = QRegion();
    }

protected:
    // Stripes that move with the content, so moved pixels show.
    void paintEvent(QPaintEvent* e) override
    {
        const QRegion client = e->region() & ClientRectLogical();
        if (client.isEmpty())
            return;
        ++paints;
        painted += client;
        QPainter dc(this);
        UseWindowPixels(dc);
        const QPointF origin = GetContentOrigin();
        QLinearGradient stripes(origin, origin + QPointF(64, 37));
        stripes.setSpread(QGradient::RepeatSpread);
        stripes.setColorAt(0, Qt::red);
        stripes.setColorAt(1, Qt::blue);
        dc.fillRect(QRect(QPoint(0, 0), GetClientSize()), stripes);
    }
};

inline void Flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A shown top-level window whose only child is the window under test,
// covering it exactly.
class Host {
public:
    explicit Host(QSize size)
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.resize(size);
    }

    // The child is a member object elsewhere: hand it back, never delete it.
    ~Host()
    {
        if (m_child)
            m_child->setParent(nullptr);
    }

    // Covers the whole window, or the given part of it.
    template <typename Child>
    void Show(Child& child, QRect place = QRect())
    {
        m_child = &child;
        child.Create(&window, 100);
        child.setGeometry(place.isNull() ? QRect(QPoint(0, 0), window.size()) : place);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        Flush();
    }

    void Resize(QWidget& child, QSize size)
    {
        window.resize(size);
        child.resize(size);
        Flush();
    }

    // The window's pixels in device pixels after all pending painting: the
    // pixels really there, scrolled ones included, where a fresh rendering
    // would hide what scrolling left. Offscreen they live in the backing
    // store; on X the server holds them (it scrolls them itself).
    QImage Grab()
    {
        Flush();
        QBackingStore* store = window.backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (QGuiApplication::platformName() == "offscreen" && device && device->devType() == QInternal::Image) {
            const auto* image = static_cast<QImage*>(device);
            const QSize size = window.size() * window.devicePixelRatio();
            return image->copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32);
        }
        QScreen* screen = window.windowHandle()->screen();
        return screen->grabWindow(window.winId(), 0, 0, window.width(), window.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The pixels the window holds now, without painting what is pending
    // first (offscreen only: there they live in the backing store).
    QImage StoredPixels()
    {
        QBackingStore* store = window.backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return {};
        return static_cast<QImage*>(device)->copy();
    }

    QWidget window;

private:
    QWidget* m_child = nullptr;
};
