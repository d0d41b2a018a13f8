#include "viewing/CPicturePane.h"

#include "platform/files/SettingsStore.h"
#include "viewing/PaneCommandIds.h"
#include "viewing/ZoomMath.h"
#include "viewing/ZoomTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QResizeEvent>
#include <climits>

CPicturePane::CPicturePane(platform::SettingsStore& settings, QWidget* parent, imaging::NeighbourCache::Decoder decoder)
    : QWidget(parent)
    , m_settings(settings)
    , m_holder(std::move(decoder))
    , m_chooser(std::make_unique<DialogPictureFileChooser>())
{
    setFocusPolicy(Qt::StrongFocus);
    // What a screen reader meets when the frame is activated again.
    setAccessibleName(QStringLiteral("Picture pane"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_holder.Create(this, HolderId);
    // While a picture loads, Close is taken and gives the load up.
    m_commands.onUpdate(cmd::FileClose, [this](CCmdUI& ui) { ui.Enable(!currentPath.isEmpty() || IsLoading()); });
    mapZoomCommands();
}

CPicturePane::~CPicturePane() = default;

void CPicturePane::setFileChooser(std::unique_ptr<PictureFileChooser> chooser)
{
    m_chooser = std::move(chooser);
}

void CPicturePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The holder's edge shows at the top and bottom only: its left and right
    // edges lie just outside the pane.
    if (m_holder.IsCreated())
        m_holder.setGeometry(-1, 0, width() + 2, height());
}

bool CPicturePane::viewReady() const
{
    return m_holder.IsCreated() && m_holder.view().IsCreated();
}

QString CPicturePane::defaultImageFolder() const
{
    const QString folder = m_settings.readString(QStringLiteral("Options"), QStringLiteral("DefaultImageFolder"))
                               .value_or(QString());
    // A value no path can hold is ignored rather than cut.
    return QFile::encodeName(folder).size() >= PATH_MAX ? QString() : folder;
}

// A folder set by hand wins; without one the dialog goes back where the
// user last found a file, as desktop file dialogs do, and starts in the
// program's start folder the first time.
QString CPicturePane::openDialogFolder() const
{
    const QString setting = defaultImageFolder();
    return setting.isEmpty() ? m_lastChosenFolder : setting;
}

void CPicturePane::loadPicture(const QString& path, std::function<void()> loaded)
{
    // Redraw what the closed dialog uncovered before the possibly slow
    // decode: only what is pending, nothing when nothing is.
    if (QWidget* frame = window())
        QCoreApplication::sendPostedEvents(frame, QEvent::UpdateRequest);
    // As Close, but what is held for stepping stays: it may be this file.
    clearShownPicture();
    m_holder.LoadPictureFile(path, std::move(loaded));
}

bool CPicturePane::OpenPicture(const std::optional<QString>& path, std::function<void()> opened)
{
    if (path) {
        loadPicture(*path, [this, shown = *path, opened = std::move(opened)] {
            if (viewReady() && view().IsFitToWindow())
                view().FitToWindow();
            currentPath = shown;
            opened();
        });
        return true;
    }

    const std::optional<QString> chosen = m_chooser->chooseFile(this, openDialogFolder());
    if (!chosen)
        return false;
    m_lastChosenFolder = QFileInfo(*chosen).absolutePath();
    loadPicture(*chosen, [this, shown = *chosen, opened = std::move(opened)] {
        applyFirstOpenRule();
        currentPath = shown;
        opened();
    });
    return true;
}

void CPicturePane::applyFirstOpenRule()
{
    if (firstOpen) {
        if (viewReady() && view().HasPicture()) {
            view().SetZoom(100);
            view().SetFitToWindowFlag(false);
        }
        firstOpen = false;
    } else if (viewReady() && view().IsFitToWindow()) {
        view().FitToWindow();
    }
}

void CPicturePane::clearShownPicture()
{
    folderList.clear();
    currentPosition = 0;
    m_holder.UnloadPicture();
    currentPath.clear();
}

void CPicturePane::ClosePicture()
{
    clearShownPicture();
    m_holder.DropDecodedAhead();
}

void CPicturePane::DecodeNeighbourAhead(int direction)
{
    const qsizetype neighbour = qsizetype{currentPosition} + direction;
    m_holder.DecodeAhead(neighbour >= 0 && neighbour < folderList.size() ? folderList.at(neighbour) : QString());
}

void CPicturePane::mapZoomCommands()
{
    for (const zoom::MenuZoom& choice : zoom::MenuZooms)
        mapFixedZoom(choice.id, choice.percent);
    mapFixedZoom(zoom::ActualPixelsId, zoom::Actual);
    m_commands.onCommand(zoom::FitToWindowId, [this] {
        if (!viewReady() || !view().HasPicture())
            return;
        view().SetFitToWindowFlag(true);
        view().FitToWindow();
    });
    m_commands.onUpdate(zoom::FitToWindowId, [this](CCmdUI& ui) {
        const bool active = viewReady() && view().HasPicture();
        ui.Enable(active);
        ui.SetCheck(active && view().IsFitToWindow());
    });
}

void CPicturePane::mapFixedZoom(std::uint16_t id, int percent)
{
    m_commands.onCommand(id, [this, percent] {
        if (!viewReady() || !view().HasPicture())
            return;
        view().SetZoom(percent);
        view().SetFitToWindowFlag(false);
    });
    m_commands.onUpdate(id, [this, percent](CCmdUI& ui) {
        const bool active = viewReady() && view().HasPicture();
        ui.Enable(active);
        ui.SetCheck(active && view().GetZoom() == percent);
    });
}
