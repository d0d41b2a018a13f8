#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>

#include <optional>
#include <vector>

class QWidget;

// Keeps a window's normal rectangle, the place and size the user last saw
// it at neither maximised nor minimised, by following its geometry as it
// changes. Qt's own normalGeometry() cannot be trusted for this: some window
// managers resize the window to the whole screen before they mark it
// maximised, so the last normal-state geometry Qt sees is already the
// maximised one. A size at the window's minimum is not one a user chose
// either: the last larger one is kept. Changes in the moment before the window was marked
// maximised are taken for such steps and do not count. When un-maximised,
// the window goes back to the normal rectangle if the window manager left
// it at the maximised size.
class NormalGeometryKeeper final : public QObject {
public:
    // A window manager's maximising moves and resizes reach us within this
    // moment before it marks the window maximised, in steps that need not
    // resemble the end result (one axis first, the size before the place).
    // A user cannot move or resize the window and maximise it so quickly.
    static constexpr qint64 MaximisingMomentMs = 500;

    explicit NormalGeometryKeeper(QWidget& window);

    QRect normalRect() const;
    // The normal rectangle to keep until the window changes in its normal
    // state: for one shown maximised from the start, the one it had before.
    void setNormalRect(const QRect& rect);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Change {
        QRect rect;
        qint64 at; // milliseconds on m_clock
    };

    void record();
    void stateChanged();
    void restoreIfLeftMaximised();
    // How many of the changes remain once the maximising ones are left out.
    std::size_t countBeforeMaximising() const;

    QWidget& m_window;
    QElapsedTimer m_clock;
    // The latest last; the first is never left out.
    std::vector<Change> m_changes;
    // Since when the window is maximised, while it is, and where it was
    // last while maximised.
    std::optional<qint64> m_maximisedAt;
    QRect m_maximisedGeometry;
};
