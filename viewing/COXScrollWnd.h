#pragma once

#include "viewing/WheelScroll.h"

#include <QBrush>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QMenu;
class QScrollBar;

// A window that shows a content of a given size at a zoom of 10..1000 %,
// with its own scroll bars, centring, anchor-keeping zoom changes, fitting,
// keys, wheel and right-click zoom menu. It does not know what the content
// is: a derived class paints it.
//
// All sizes and positions of the scroll model are window pixels, which are
// device pixels: at 100 % one content pixel covers one physical pixel, also
// on a scaled screen.
class COXScrollWnd : public QWidget {
    Q_OBJECT

public:
    enum class Anchor { None, TopLeft, Centre };

    struct ScrollNeeds {
        bool horizontal = false;
        bool vertical = false;
        QSize range;
        QPoint position;
    };

    Q_INVOKABLE explicit COXScrollWnd(QWidget* parent = nullptr);
    ~COXScrollWnd() override;

    // Creates the window under parent with the numeric control id, then the
    // border brush and InitializeView; false when InitializeView refuses.
    bool Create(QWidget* parent, int id);
    // Whether the window has been created (and not refused).
    bool IsCreated() const { return m_created; }

    void SetContentSize(QSize size, QSize page, QSize line);
    // Clamps percent to 10..1000; returns the previous zoom.
    int SetZoom(int percent, Anchor anchor = Anchor::None);
    int FitToWindow();
    void SetFitMode(bool on);
    void SetDefaultAnchor(Anchor anchor);
    void SetContentAlignment(bool centre);

    int GetZoom() const { return m_zoom; }
    // The fit-to-window flag alone, as the zoom commands set and clear it;
    // SetFitMode also fits.
    bool IsFitToWindow() const { return m_fitToWindow; }
    void SetFitToWindowFlag(bool on) { m_fitToWindow = on; }

    QSize GetContentSize() const { return m_contentSize; }
    QSize GetZoomedSize() const { return m_zoomedSize; }
    QSize GetPageStep() const { return m_pageStep; }
    QSize GetLineStep() const { return m_lineStep; }
    Anchor GetDefaultAnchor() const { return m_defaultAnchor; }
    bool IsCentring() const { return m_centring; }
    QPoint GetScrollPosition() const { return m_scrollPosition; }
    bool IsHorizontalBarShown() const { return m_horizontalShown; }
    bool IsVerticalBarShown() const { return m_verticalShown; }
    // The client area, scroll bars excluded, in window pixels.
    QSize GetClientSize() const;
    // The client area in the widget's own (logical) coordinates.
    QRect ClientRectLogical() const;
    // A logical rectangle in window pixels, widened to whole pixels so that
    // it covers every device pixel it touches.
    QRect ToWindowPixels(const QRect& logical) const;
    QPoint GetContentOrigin() const;

    // Shows the zoom menu. A keyboard request passes no point and the menu
    // opens at the top-left corner of the screen.
    void ShowZoomMenu(const QPoint& globalPos, bool fromKeyboard);
    // One command of the zoom menu (1101..1118).
    void OnZoomCommand(int id);

    virtual void PaintSurround(QPainter& dc, const QBrush& background);
    virtual bool InitializeView();
    virtual void PrepareDC(QPainter& dc);
    virtual bool ScrollByCode(unsigned code, int thumbPosition, bool doScroll);
    virtual bool ScrollByOffset(int dx, int dy, bool doScroll);
    virtual bool BeforeContextMenu(QMenu& menu, const QPoint& point);
    virtual bool HandleScrollKey(int key, int repeatCount, Qt::KeyboardModifiers flags);

signals:
    // The zoom took another value, by any road.
    void zoomChanged(int percent);

protected:
    // What the derived class adds to creation; the base makes the border
    // brush and runs InitializeView.
    virtual bool OnCreate();

    // Sets the painter to window (device) pixels with the origin at the
    // window's top-left corner.
    void UseWindowPixels(QPainter& dc) const;
    // Carries out the window's pending repaint at once.
    void UpdateWindow();

    QPoint GetAnchorPoint(Anchor anchor) const;
    void ScrollToAnchorPoint(QPoint point, Anchor anchor);
    void ScrollToPixelPosition(QPoint position);
    void RefreshScrollBars();
    ScrollNeeds ComputeScrollNeeds(QSize client, bool barsInside) const;
    QSize GetFullClientSize() const;
    QSize GetScrollBarThickness() const;

    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool handleWheel(QWheelEvent& e);
    bool handleKeyPress(QKeyEvent& e);
    bool isMenuKeyForMe(const QKeyEvent& e) const;
    bool isMineOrInside(QObject* watched) const;
    bool isMineOrABar(const QWidget* widget) const;
    void onBarAction(Qt::Orientation orientation, int action);
    void showBars(bool horizontal, bool vertical);
    void layoutBars();
    void setBarRange(Qt::Orientation orientation, int zoomed, int client);
    void syncBarPositions();
    void scrollWindowPixels(int dx, int dy);
    void followClientSize();
    QSize clientForZoomedSize() const;
    int barExtent() const;
    int toDevice(int logical) const;
    QSize toDevice(QSize logical) const;
    void recomputeZoomedSize();

    QBrush m_borderBrush;
    QSize m_contentSize{0, 0};
    QSize m_zoomedSize{0, 0};
    QSize m_pageStep{0, 0};
    QSize m_lineStep{0, 0};
    int m_zoom = 100;
    Anchor m_defaultAnchor = Anchor::TopLeft;
    bool m_centring = false;
    bool m_fitToWindow = false;
    bool m_refreshGuard = false;

    bool m_created = false;
    QPoint m_scrollPosition{0, 0};
    bool m_horizontalShown = false;
    bool m_verticalShown = false;
    QScrollBar* m_horizontalBar = nullptr;
    QScrollBar* m_verticalBar = nullptr;
    QWidget* m_corner = nullptr;
    wheel::LineAccumulator m_wheelLines;
};
