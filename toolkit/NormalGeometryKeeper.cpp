#include "toolkit/NormalGeometryKeeper.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Long enough for a window manager's own resize after un-maximising.
constexpr int kUnmaximiseSettleMs = 200;

// Enough to reach back past a window manager's steps towards maximised.
constexpr std::size_t kKeptChanges = 16;

} // namespace

NormalGeometryKeeper::NormalGeometryKeeper(QWidget& window)
    : m_window(window)
{
    m_clock.start();
    m_changes.push_back({window.geometry(), 0});
    window.installEventFilter(this);
}

QRect NormalGeometryKeeper::normalRect() const
{
    return m_changes[countBeforeMaximising() - 1].rect;
}

void NormalGeometryKeeper::setNormalRect(const QRect& rect)
{
    m_changes.assign(1, {rect, m_clock.elapsed()});
}

bool NormalGeometryKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize) {
        if (m_maximisedAt)
            m_maximisedGeometry = m_window.geometry();
        else if (!(m_window.windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
            record();
    } else if (type == QEvent::WindowStateChange) {
        stateChanged();
    }
    return false;
}

void NormalGeometryKeeper::record()
{
    QRect rect = m_window.geometry();
    // A window at its smallest in both directions was shrunk by the
    // compositor (mutter does, moving a window to a screen of a larger
    // scale), not sized by the user: its place counts, its size does not.
    const QSize minimum = m_window.minimumSize();
    if (!minimum.isEmpty() && rect.width() <= minimum.width() && rect.height() <= minimum.height())
        rect.setSize(m_changes.back().rect.size());
    if (rect == m_changes.back().rect)
        return;
    if (m_changes.size() == kKeptChanges)
        m_changes.erase(m_changes.begin() + 1);
    m_changes.push_back({rect, m_clock.elapsed()});
}

void NormalGeometryKeeper::stateChanged()
{
    const bool maximised = m_window.windowState() & Qt::WindowMaximized;
    if (maximised && !m_maximisedAt) {
        m_maximisedAt = m_clock.elapsed();
        m_maximisedGeometry = m_window.geometry();
    } else if (!maximised && m_maximisedAt) {
        m_changes.resize(countBeforeMaximising());
        m_maximisedAt.reset();
        QTimer::singleShot(kUnmaximiseSettleMs, this, &NormalGeometryKeeper::restoreIfLeftMaximised);
    }
}

// Some window managers (icewm) do not know the normal rectangle of a window
// shown maximised from the start, and leave it at the maximised size when
// it is un-maximised; one the window manager has placed itself, as when the
// user drags the window out of maximised, is not touched.
void NormalGeometryKeeper::restoreIfLeftMaximised()
{
    if (m_window.windowState() == Qt::WindowNoState && m_window.geometry() == m_maximisedGeometry)
        m_window.setGeometry(normalRect());
}

std::size_t NormalGeometryKeeper::countBeforeMaximising() const
{
    std::size_t count = m_changes.size();
    while (m_maximisedAt && count > 1 && *m_maximisedAt - m_changes[count - 1].at <= MaximisingMomentMs)
        --count;
    return count;
}
