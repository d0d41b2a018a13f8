#include "app/CPictalApp.h"

#include "display/ColourDepthGate.h"
#include "frame/CPictalFrame.h"
#include "frame/ResourceStrings.h"
#include "platform/DisplayModes.h"
#include "platform/SettingsStore.h"

namespace {
const QString kRegistryKey = QStringLiteral("Corvane\\Lumora 1");
constexpr int SW_SHOWDEFAULT = 10;
} // namespace

CPictalApp::CPictalApp() = default;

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
    SetRegistryKey(kRegistryKey);
    if (!RunColourDepthGate(*platform::systemDisplayModes()))
        return false;

    auto* frame = new CPictalFrame(*m_settings);
    m_mainWindow = frame;
    // The frame is deleted once its window has closed.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (!frame->LoadFrame()) {
        delete frame;
        return false;
    }
    frame->ShowAtSavedPlacement(SW_SHOWDEFAULT);
    frame->repaint();
    return true;
}
