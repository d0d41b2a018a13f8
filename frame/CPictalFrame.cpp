#include "frame/CPictalFrame.h"

#include "about/AboutSheet.h"
#include "frame/CommandIds.h"
#include "frame/MenuTable.h"
#include "frame/ResourceStrings.h"
#include "frame/ToolbarArt.h"
#include "frame/WebAddresses.h"
#include "platform/files/FolderEnumeration.h"
#include "platform/programs/OpenWebPage.h"
#include "platform/files/SettingsStore.h"
#include "platform/programs/ShowWindowCommands.h"
#include "platform/display/WindowPositioning.h"
#include "toolkit/CXTMenuBar.h"
#include "toolkit/CXTStatusBar.h"
#include "toolkit/CXTToolBar.h"
#include "viewing/CPathParts.h"
#include "viewing/CPicturePane.h"
#include "viewing/PictureExtensions.h"

#include <QCloseEvent>

#include <cstdio>

#include <QGuiApplication>
#include <QScreen>

CPictalFrame::CPictalFrame(platform::SettingsStore& settings, imaging::NeighbourCache::Decoder decoder)
    : m_settings(settings)
    , m_decoder(std::move(decoder))
{
    setObjectName(QStringLiteral("CPictalFrame"));
    // Without a stored placement the window opens at a size fit for viewing
    // pictures; the window manager chooses the place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
}

CPictalFrame::~CPictalFrame() = default;

bool CPictalFrame::LoadFrame()
{
    m_pane = new CPicturePane(m_settings, this, std::move(m_decoder));
    m_pane->setObjectName(QString::number(cmd::FirstPane));
    setCentralWidget(m_pane);
    setPaneCommandMap(&m_pane->commandMap());
    mapFrameCommands();

    m_menuBar = new CXTMenuBar(router(), this);
    m_menuBar->setObjectName(QString::number(cmd::MenuBarId));
    if (!m_menuBar->LoadMenu(mainMenuResource()))
        return false;
    setMenuBar(m_menuBar);

    if (!createToolBar())
        return false;

    m_statusBar = new CXTStatusBar(cmd::ViewStatusBar, this);
    if (!m_statusBar->SetIndicators({0}))
        return false;
    setStatusBar(m_statusBar);
    registerControlBar(cmd::ViewStatusBar, m_statusBar);

    setWindowTitle(resource_strings::title());
    UpdateCommandStates();
    return true;
}

bool CPictalFrame::createToolBar()
{
    m_toolBar = new CXTToolBar(router(), cmd::ViewToolbar, this);
    if (!m_toolBar->LoadToolBar(mainToolbarItems(), toolbar_art::buttonStrip(), toolbar_art::ImageSize))
        return false;
    // Labels and disabled images are cosmetic: their results are not examined.
    for (const ToolbarLabel& label : mainToolbarLabels())
        m_toolBar->SetButtonText(m_toolBar->CommandToIndex(label.id), QString::fromLatin1(label.text));
    m_toolBar->SetDisabledImageList(toolbar_art::disabledImages());
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    registerControlBar(cmd::ViewToolbar, m_toolBar);
    return true;
}

void CPictalFrame::mapFrameCommands()
{
    CommandMap& map = frameCommandMap();
    map.onCommand(cmd::FileOpen, [this] { OpenAndList(); });
    map.onCommand(cmd::FileClose, [this] { OnFileClose(); });
    map.onCommand(cmd::NextImage, [this] { OnNextImage(); });
    map.onCommand(cmd::PreviousImage, [this] { OnPreviousImage(); });
    map.onCommand(cmd::AppAbout, [this] { RunAboutSheet(this, HomePageAddress()); });
    // When no page can be opened nothing is shown, so the answers are unused.
    map.onCommand(cmd::HelpOnline, [] { OpenWebPage(OnlineHelpAddress(), SW_SHOWNORMAL); });
    map.onCommand(cmd::WebHome, [] { OpenWebPage(HomePageAddress(), SW_SHOWNORMAL); });
    map.onCommand(cmd::WebForums, [] { OpenWebPage(ForumsAddress(), SW_SHOWNORMAL); });
    // While a picture loads, stepping is taken: it goes from where that
    // picture stands in its folder.
    map.onUpdate(cmd::NextImage, [this](CCmdUI& ui) {
        ui.Enable(IsLoading() || m_pane->currentPosition + 1 < m_pane->folderList.size());
    });
    map.onUpdate(cmd::PreviousImage, [this](CCmdUI& ui) { ui.Enable(IsLoading() || m_pane->currentPosition > 0); });
}

bool CPictalFrame::IsLoading() const
{
    return m_pane && m_pane->IsLoading();
}

void CPictalFrame::ShowAtSavedPlacement(int /*showCommand*/)
{
    if (m_placement.LoadWindowPos(m_settings)) {
        if (platform::windowsCanBePositioned())
            m_placement.applyTo(*this);
        else
            m_placement.applySizeTo(*this);
    }
    m_normalGeometry.setNormalRect(geometry());
    if (m_placement.showCommand == SW_SHOWMAXIMIZED)
        showMaximized();
    else
        show();
}

void CPictalFrame::changeEvent(QEvent* event)
{
    // Activating the frame gives the keyboard focus back to the control that
    // had it when the frame was left (or was given it meanwhile), so the
    // keys act at once; the pane takes it when none had it yet.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_pane) {
        QWidget* last = focusWidget();
        (last ? last : m_pane)->setFocus(Qt::ActiveWindowFocusReason);
    }
    CXTFrameWnd::changeEvent(event);
}

void CPictalFrame::closeEvent(QCloseEvent* event)
{
    runCloseSequence();
    event->accept();
    emit closeSequenceFinished();
}

void CPictalFrame::runCloseSequence()
{
    // A load under way is given up, its decode stopped.
    m_pane->ClosePicture();
    // All values in one rewrite of the file: a failure then loses this
    // close's values, never those already there.
    platform::SettingsStore::Entries save;
    SaveBarState(QStringLiteral("Control Bar State"), save);
    m_placement.readFrom(*this, m_normalGeometry.normalRect());
    if (!platform::windowsCanBePositioned())
        m_placement.KeepStoredPosition(m_settings);
    m_placement.SaveWindowPos(save);
    if (!m_settings.writeAll(save))
        std::fprintf(stderr, "Lumora could not save its settings: %s\n", qPrintable(m_settings.lastWriteError()));
}

void CPictalFrame::OpenAndList(const std::optional<QString>& path)
{
    const bool throughDialog = !path;
    m_pane->OpenPicture(path, [this, throughDialog] { listOpenedPicture(throughDialog); });
}

void CPictalFrame::listOpenedPicture(bool throughDialog)
{
    if (throughDialog)
        m_stepDirection = 1;
    const CPathParts parts(m_pane->currentPath);
    setWindowTitle(resource_strings::title() + QStringLiteral(" - [") + parts.name + parts.extension + u']');
    listFolderOf(parts);
    m_pane->DecodeNeighbourAhead(m_stepDirection);
    // Also while the frame is not active (the Open dialog has just closed):
    // the view then gets the focus as the frame is activated.
    m_pane->view().setFocus(Qt::OtherFocusReason);
    UpdateCommandStates();
}

void CPictalFrame::listFolderOf(const CPathParts& parts)
{
    QString folder = parts.drive + parts.folder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    ScanFolder(folder, parts.name + parts.extension);
}

void CPictalFrame::ScanFolder(const QString& folder, const QString& fileName)
{
    m_pane->folderList.clear();
    m_pane->currentPosition = 0;
    const std::optional<QStringList> entries = platform::listFolder(folder);
    if (!entries)
        return;
    // Letter case tells files apart here: an exact match wins over a match
    // that ignores case.
    m_pane->folderList.reserve(entries->size());
    int caseInsensitiveMatch = -1;
    int exactMatch = -1;
    for (const QString& entry : *entries) {
        if (!isPictureExtension(extensionOf(entry)))
            continue;
        const int index = static_cast<int>(m_pane->folderList.size());
        m_pane->folderList.append(folder + entry);
        if (entry == fileName)
            exactMatch = index;
        else if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            caseInsensitiveMatch = index;
    }
    const int position = exactMatch >= 0 ? exactMatch : caseInsensitiveMatch;
    if (position >= 0)
        m_pane->currentPosition = position;
}

void CPictalFrame::OnFileClose()
{
    m_pane->ClosePicture();
    setWindowTitle(resource_strings::title());
}

void CPictalFrame::OnNextImage()
{
    stepBy(1);
}

void CPictalFrame::OnPreviousImage()
{
    stepBy(-1);
}

void CPictalFrame::stepBy(int direction)
{
    // A picture still loading is given up: the step goes from its place in
    // its folder, as if it had been shown.
    if (IsLoading())
        listFolderOf(CPathParts(m_pane->LoadingPath()));
    const int target = m_pane->currentPosition + direction;
    if (target < 0 || target >= m_pane->folderList.size())
        return;
    m_pane->currentPosition = target;
    m_stepDirection = direction;
    OpenAndList(m_pane->folderList.at(target));
}
