#pragma once

#include "imaging/NeighbourCache.h"
#include "toolkit/CXTFrameWnd.h"
#include "toolkit/CXTWindowPlacement.h"
#include "toolkit/NormalGeometryKeeper.h"

#include <optional>

class CXTMenuBar;
class CXTToolBar;
class CXTStatusBar;
struct CPathParts;
class CPicturePane;
namespace platform { class SettingsStore; }

// The viewer's one top-level window: menu bar, toolbar, status bar and the
// image pane, with the command table of the whole program.
class CPictalFrame : public CXTFrameWnd {
    Q_OBJECT
public:
    // The pane's pictures are decoded with decoder.
    explicit CPictalFrame(platform::SettingsStore& settings,
                          imaging::NeighbourCache::Decoder decoder = imaging::decodePictureFile);
    ~CPictalFrame() override;

    // Builds the bars and the pane; false when any of them fails.
    bool LoadFrame();
    // Restores the placement saved at the last close and shows the window.
    void ShowAtSavedPlacement(int showCommand);

    // Opens path (or asks for a file); once its picture is shown, names it
    // in the title, lists its folder and gives the view the focus.
    void OpenAndList(const std::optional<QString>& path = std::nullopt);
    // Whether a picture is being opened and is not shown yet.
    bool IsLoading() const;
    // Rebuilds the pane's folder list from folder (ending in '/') and finds
    // fileName's position in it.
    void ScanFolder(const QString& folder, const QString& fileName);

    CPicturePane& pane() { return *m_pane; }
    CXTToolBar& toolBar() { return *m_toolBar; }
    CXTStatusBar& statusBarPane() { return *m_statusBar; }

signals:
    // The close sequence has run: the settings are written and nothing of
    // this copy is left for a later start to meet but its teardown.
    void closeSequenceFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool createToolBar();
    void mapFrameCommands();
    void listOpenedPicture(bool throughDialog);
    void listFolderOf(const CPathParts& parts);
    void runCloseSequence();
    void OnFileClose();
    void OnNextImage();
    void OnPreviousImage();
    void stepBy(int direction);

    platform::SettingsStore& m_settings;
    imaging::NeighbourCache::Decoder m_decoder;
    CXTMenuBar* m_menuBar = nullptr;
    CXTToolBar* m_toolBar = nullptr;
    CXTStatusBar* m_statusBar = nullptr;
    CPicturePane* m_pane = nullptr;
    CXTWindowPlacement m_placement;
    // What the placement stores as the normal rectangle at close.
    NormalGeometryKeeper m_normalGeometry{*this};
    // The way the user last stepped through the folder: +1 forward (also
    // after the Open dialog), -1 back.
    int m_stepDirection = 1;
};
