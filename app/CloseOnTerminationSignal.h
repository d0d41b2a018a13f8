#pragma once

#include "platform/programs/TerminationSignals.h"

#include <QObject>

#include <functional>

class QWidget;

// Ends the viewer through its main window's normal close when SIGTERM or
// SIGINT arrives, so the close writes its settings and the copy leaves the
// table of running copies as on any other exit. Open menus and modal
// dialogs are closed first, and the window only once their loops have
// returned, so nothing is deleted under a dialog that still runs.
class CloseOnTerminationSignal : public QObject {
    Q_OBJECT
public:
    // `mainWindow` answers the window to close, or null when there is none
    // yet; then the event loop is simply ended.
    explicit CloseOnTerminationSignal(std::function<QWidget*()> mainWindow, QObject* parent = nullptr);

private:
    void closeWhenUnwound();

    std::function<QWidget*()> m_mainWindow;
    platform::TerminationSignals m_signals;
};
