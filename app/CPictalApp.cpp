#include "app/CPictalApp.h"

#include "app/InstanceWindowListener.h"
#include "display/ColourDepthGate.h"
#include "frame/CPictalFrame.h"
#include "frame/ResourceStrings.h"
#include "imaging/ColourConversion.h"
#include "platform/display/DisplayColourProfile.h"
#include "platform/programs/ShowWindowCommands.h"
#include "platform/files/SettingsStore.h"

namespace {
const QString kInstanceName = QStringLiteral("Corvane Lumora 1");
const QString kRegistryKey = QStringLiteral("Corvane\\Lumora 1");
} // namespace

CPictalApp::CPictalApp(DisplayModesSource displays)
    : m_displays(std::move(displays))
    , m_instanceManager(kInstanceName, 0)
{
}

CPictalApp::~CPictalApp()
{
    delete m_mainWindow.data();
}

void CPictalApp::SetRegistryKey(const QString& key)
{
    m_settings = std::make_unique<platform::SettingsStore>(
        platform::SettingsStore::pathFor(key, resource_strings::applicationName()));
}

bool CPictalApp::InitInstance()
{
    if (m_instanceManager.CheckInstanceLimit(true))
        return false;
    SetRegistryKey(kRegistryKey);
    if (!RunColourDepthGate(*m_displays()))
        return false;
    // Pictures are decoded straight into the colours of this display.
    imaging::setDisplayProfile(platform::displayColourProfile());

    auto* frame = new CPictalFrame(*m_settings);
    m_mainWindow = frame;
    // The frame is deleted once its window has closed.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Once the close has written the settings, a later start goes on: what
    // remains (deleting the frame, Qt's teardown) may still hang on some
    // desktops, and must not lock the user out meanwhile.
    QObject::connect(frame, &CPictalFrame::closeSequenceFinished, frame,
                     [this] { m_instanceManager.EndRegistration(); });
    if (!frame->LoadFrame()) {
        delete frame;
        return false;
    }
    frame->ShowAtSavedPlacement(SW_SHOWDEFAULT);
    // A later start asks this copy, through the listener, to come forward.
    new InstanceWindowListener(kInstanceName, *frame, frame);
    frame->repaint();
    return true;
}
