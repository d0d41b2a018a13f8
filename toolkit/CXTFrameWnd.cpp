/*
 * Ties the command router to the window's bars. The router searches a chain of command maps,
 * rebuilt whenever the pane's map changes, and registering a bar adds a toggle command to one of
 * those maps. Status tips arrive as events and end in the status pane, where the menu bar's open
 * and close signals decide what an empty tip shows.
 */
#include "toolkit/CXTFrameWnd.h"

#include "toolkit/CXTMenuBar.h"
#include "toolkit/CXTStatusBar.h"
#include "toolkit/StandardCommandIds.h"
#include "toolkit/StandardStrings.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusTipEvent>

CXTFrameWnd::CXTFrameWnd(QWidget* parent)
    : QMainWindow(parent)
{
    m_appMap.onCommand(cmd::AppExit, [this] { close(); });
    rebuildChain();
    m_router.action(cmd::AppExit)->setStatusTip(standard_strings::commandPrompt(cmd::AppExit));
}

void CXTFrameWnd::setPaneCommandMap(const CommandMap* paneMap)
{
    // Only the address is kept, so the map must stay alive until another call replaces it.
    m_paneMap = paneMap;
    rebuildChain();
}

void CXTFrameWnd::rebuildChain()
{
    // A null pane map is left out, so the chain holds no null entry; the other three maps are
    // members of the frame.
    std::vector<const CommandMap*> chain;
    if (m_paneMap)
        chain.push_back(m_paneMap);
    chain.insert(chain.end(), {&m_frameMap, &m_barMap, &m_appMap});
    m_router.setChain(std::move(chain));
}

void CXTFrameWnd::registerControlBar(std::uint16_t id, QWidget* bar)
{
    // An id outside the control bar range is ignored: the bar gets neither a command nor a saved
    // entry.
    if (id < cmd::FirstControlBar || id > cmd::LastControlBar)
        return;
    // The handlers below and SaveBarState use this plain pointer, so the bar must live as long as
    // they can run.
    m_bars[id] = bar;
    // isHidden() follows the user's choice also while the frame itself is hidden.
    m_barMap.onCommand(id, [bar] { bar->setVisible(bar->isHidden()); });
    m_barMap.onUpdate(id, [bar](CCmdUI& ui) { ui.SetCheck(!bar->isHidden()); });
    m_router.action(id)->setStatusTip(standard_strings::commandPrompt(id));
}

void CXTFrameWnd::setMenuBar(CXTMenuBar* menuBar)
{
    QMainWindow::setMenuBar(menuBar);
    connect(menuBar, &CXTMenuBar::menuOpened, this, [this] { m_menuOpen = true; });
    connect(menuBar, &CXTMenuBar::menuClosed, this, [this] {
        m_menuOpen = false;
        // Read when the menu closes, so the status bar may be set after the menu bar.
        if (m_statusBar)
            m_statusBar->showIdleText();
    });
}

void CXTFrameWnd::setStatusBar(CXTStatusBar* statusBar)
{
    QMainWindow::setStatusBar(statusBar);
    m_statusBar = statusBar;
}

void CXTFrameWnd::showStatusTip(const QString& tip)
{
    if (!m_statusBar)
        return;
    // A highlighted item without a prompt leaves the pane blank; with no
    // menu open the pane goes back to the idle text.
    if (!tip.isEmpty())
        m_statusBar->setPaneText(tip);
    else if (m_menuOpen)
        m_statusBar->setPaneText(QString());
    else
        m_statusBar->showIdleText();
}

bool CXTFrameWnd::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        showStatusTip(static_cast<QStatusTipEvent*>(event)->tip());
        // The base class would show the tip as a temporary message over the pane, so the event
        // ends here.
        return true;
    }
    return QMainWindow::event(event);
}

void CXTFrameWnd::SaveBarState(const QString& name, platform::SettingsStore::Entries& save) const
{
    const QString summary = name + QStringLiteral("-Summary");
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
    save.push_back({summary, QStringLiteral("Bars"), static_cast<std::uint32_t>(m_bars.size())});
    save.push_back({summary, QStringLiteral("ScreenCX"), static_cast<std::uint32_t>(screen.width())});
    save.push_back({summary, QStringLiteral("ScreenCY"), static_cast<std::uint32_t>(screen.height())});
    // The map is sorted by id, so "-Bar0" is the bar with the lowest id, whatever the order of
    // registration.
    int index = 0;
    for (const auto& [id, bar] : m_bars) {
        const QString key = QStringLiteral("%1-Bar%2").arg(name).arg(index++);
        save.push_back({key, QStringLiteral("BarID"), std::uint32_t{id}});
        save.push_back({key, QStringLiteral("Visible"), std::uint32_t{bar->isHidden() ? 0u : 1u}});
    }
}
