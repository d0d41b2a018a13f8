#pragma once

#include "toolkit/CommandMap.h"
#include "toolkit/CommandRouter.h"

#include "platform/files/SettingsStore.h"

#include <QMainWindow>
#include <cstdint>
#include <map>

class CXTMenuBar;
class CXTStatusBar;

// A main window whose menu items and toolbar buttons are numbered commands.
// A command goes to the client pane's map, then the frame's own, then this
// toolkit's (show or hide a control bar), then the application's (Exit).
class CXTFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CXTFrameWnd(QWidget* parent = nullptr);

    CommandRouter& router() { return m_router; }
    // Runs a command as a menu item or button would.
    bool SendCommand(std::uint16_t id) { return m_router.execute(id); }
    // Recomputes every command's state; call after any change of state.
    void UpdateCommandStates() { m_router.updateAll(); }

    // Records each control bar's identity and visibility under keys named
    // "<name>-Summary" and "<name>-Bar<n>", added to `save`, the values to
    // be written in one go; nothing reads them back.
    void SaveBarState(const QString& name, platform::SettingsStore::Entries& save) const;

protected:
    // The client pane's map is asked first; null when there is none.
    void setPaneCommandMap(const CommandMap* paneMap);
    CommandMap& frameCommandMap() { return m_frameMap; }

    // Makes a bar answer to the show-or-hide command of its id.
    void registerControlBar(std::uint16_t id, QWidget* bar);
    void setMenuBar(CXTMenuBar* menuBar);
    void setStatusBar(CXTStatusBar* statusBar);

    bool event(QEvent* event) override;
    // The bars offer no menu of their own: hiding them goes through the
    // View menu's commands alone.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void rebuildChain();
    void showStatusTip(const QString& tip);

    CommandRouter m_router;
    const CommandMap* m_paneMap = nullptr;
    CommandMap m_frameMap;
    CommandMap m_barMap;
    CommandMap m_appMap;
    std::map<std::uint16_t, QWidget*> m_bars;
    CXTStatusBar* m_statusBar = nullptr;
    bool m_menuOpen = false;
};
