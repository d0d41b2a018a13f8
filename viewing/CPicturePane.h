#pragma once

#include "toolkit/CommandMap.h"
#include "viewing/CPictureHolder.h"
#include "viewing/OpenPictureDialog.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace platform { class SettingsStore; }

// The main frame's client pane: the folder list, the position in it and the
// path of the shown file, and the holder that owns the picture. Its command
// table holds the zoom commands and the state of Close.
class CPicturePane : public QWidget {
    Q_OBJECT
public:
    static constexpr int HolderId = 100;

    CPicturePane(platform::SettingsStore& settings, QWidget* parent = nullptr,
                 imaging::NeighbourCache::Decoder decoder = imaging::decodePictureFile);
    ~CPicturePane() override;

    const CommandMap& commandMap() const { return m_commands; }

    // Opens path, or asks for a file with the Open dialog when there is none,
    // and calls opened once its picture is shown (also when it did not
    // decode). True when a file is being opened, false when the user
    // cancelled the dialog.
    bool OpenPicture(const std::optional<QString>& path, std::function<void()> opened);
    // Whether a picture is being opened and is not shown yet.
    bool IsLoading() const { return m_holder.IsLoading(); }
    // The file being opened; empty when none is.
    const QString& LoadingPath() const { return m_holder.LoadingPath(); }
    // Empties the pane and drops every picture held for the next steps.
    void ClosePicture();
    // Has the neighbour one step in direction (+1 or -1) from the current
    // position decoded ahead, if there is one.
    void DecodeNeighbourAhead(int direction);

    CPictureHolder& holder() { return m_holder; }
    CPictureView& view() { return m_holder.view(); }
    void setFileChooser(std::unique_ptr<PictureFileChooser> chooser);

    QStringList folderList;
    int currentPosition = 0;
    bool firstOpen = true;
    QString currentPath;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool viewReady() const;
    QString defaultImageFolder() const;
    QString openDialogFolder() const;
    void loadPicture(const QString& path, std::function<void()> loaded);
    void applyFirstOpenRule();
    void clearShownPicture();
    void mapZoomCommands();
    void mapFixedZoom(std::uint16_t id, int percent);

    platform::SettingsStore& m_settings;
    CPictureHolder m_holder;
    std::unique_ptr<PictureFileChooser> m_chooser;
    // Where the last file chosen in the Open dialog lies; empty before one is.
    QString m_lastChosenFolder;
    CommandMap m_commands;
};
