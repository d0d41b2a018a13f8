#pragma once

#include "app/COXInstanceManager.h"
#include "frame/CPictalFrame.h"
#include "platform/display/DisplayModes.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace platform { class SettingsStore; }

// The application: decides at start-up whether the viewer runs at all, owns
// the settings root, and creates and shows the main frame.
class CPictalApp {
public:
    // Asked for the display layer when start-up tests the colour depth, once
    // Qt is running; tests hand in a display of their own.
    using DisplayModesSource = std::function<std::unique_ptr<platform::DisplayModes>()>;

    explicit CPictalApp(DisplayModesSource displays = platform::systemDisplayModes);
    ~CPictalApp();
    CPictalApp(const CPictalApp&) = delete;
    CPictalApp& operator=(const CPictalApp&) = delete;

    // True when the event loop is to run; false ends the program quietly.
    bool InitInstance();

    CPictalFrame* mainWindow() const { return m_mainWindow; }
    // The settings root; null until the registry key has been set.
    platform::SettingsStore* settings() const { return m_settings.get(); }

private:
    // Only records the root's name: nothing is created until a value is written.
    void SetRegistryKey(const QString& key);

    DisplayModesSource m_displays;
    std::unique_ptr<platform::SettingsStore> m_settings;
    QPointer<CPictalFrame> m_mainWindow;
    // Last, so this copy leaves the table of running copies first.
    COXInstanceManager m_instanceManager;
};
