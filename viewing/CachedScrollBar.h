#pragma once

#include <QScrollBar>

#include <memory>

// A scroll bar that keeps what it last painted and shows it again when it is
// repainted unchanged, as when the view under it repaints: Qt's styles draw
// a bar's gradients and lines span by span, handing the spans to threads,
// which costs more than the view's whole picture. The bar's style keeps the
// painting: it sees everything the look depends on (values, pointer and
// pressed parts, size, palette, focus, scale) in what it is asked to draw.
// A style whose bars fade on timers is never kept.
class CachedScrollBar : public QScrollBar {
public:
    CachedScrollBar(Qt::Orientation orientation, QWidget* parent);
    ~CachedScrollBar() override;

    // True when the bar's last paint showed the kept painting.
    bool lastPaintWasKept() const;

    struct Kept;
    Kept& kept() const { return *m_kept; }

private:
    std::unique_ptr<Kept> m_kept;
};
