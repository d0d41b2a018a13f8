#pragma once

#include "toolkit/CXTFrameWnd.h"
#include "toolkit/CXTWindowPlacement.h"
#include "toolkit/NormalGeometryKeeper.h"

#include <optional>

class CXTMenuBar;
class CXTToolBar;
class CXTStatusBar;
class CPicturePane;
namespace platform { class SettingsStore; }

// The viewer's one top-level window: menu bar, toolbar, status bar and the
// image pane, with the command table of the whole program.
class CPictalFrame : public CXTFrameWnd {
    Q_OBJECT
public:
    explicit CPictalFrame(platform::SettingsStore& settings);
    ~CPictalFrame() override;

    // Builds the bars and the pane; false when any of them fails.
    bool LoadFrame();
    // Restores the placement saved at the last close and shows the window.
    void ShowAtSavedPlacement(int showCommand);

    // Opens path (or asks for a file), names it in the title, lists its
    // folder and gives the view the focus.
    void OpenAndList(const std::optional<QString>& path = std::nullopt);
    // Rebuilds the pane's folder list from folder (ending in '/') and finds
    // fileName's position in it.
    void ScanFolder(const QString& folder, const QString& fileName);

    CPicturePane& pane() { return *m_pane; }
    CXTToolBar& toolBar() { return *m_toolBar; }
    CXTStatusBar& statusBarPane() { return *m_statusBar; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool createToolBar();
    void mapFrameCommands();
    void runCloseSequence();
    void OnFileClose();
    void OnNextImage();
    void OnPreviousImage();

    platform::SettingsStore& m_settings;
    CXTMenuBar* m_menuBar = nullptr;
    CXTToolBar* m_toolBar = nullptr;
    CXTStatusBar* m_statusBar = nullptr;
    CPicturePane* m_pane = nullptr;
    CXTWindowPlacement m_placement;
    // What the placement stores as the normal rectangle at close.
    NormalGeometryKeeper m_normalGeometry{*this};
    bool m_viewFocusPending = false;
    // The way the user last stepped through the folder: +1 forward (also
    // after the Open dialog), -1 back.
    int m_stepDirection = 1;
};
