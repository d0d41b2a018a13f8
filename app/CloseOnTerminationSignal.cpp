/*
 * Polls rather than waits: each pass closes at most one popup or modal dialog and sets a timer for
 * the next, until a pass finds nothing in the way.
 */
#include "app/CloseOnTerminationSignal.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kRetryMs = 20;

}  // namespace

CloseOnTerminationSignal::CloseOnTerminationSignal(std::function<QWidget*()> mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(std::move(mainWindow))
{
    connect(&m_signals, &platform::TerminationSignals::terminationRequested, this,
            &CloseOnTerminationSignal::closeWhenUnwound);
}

void CloseOnTerminationSignal::closeWhenUnwound()
{
    QWidget* inTheWay = QApplication::activePopupWidget();
    if (!inTheWay)
        inTheWay = QApplication::activeModalWidget();
    // Level 1 is exec() itself; a nested loop above it can return only after this slot does, hence
    // a timer instead of waiting here.
    if (inTheWay || QThread::currentThread()->loopLevel() > 1) {
        if (inTheWay)
            inTheWay->close();
        QTimer::singleShot(kRetryMs, this, &CloseOnTerminationSignal::closeWhenUnwound);
        return;
    }
    if (QWidget* window = m_mainWindow())
        window->close();
    else
        QCoreApplication::quit();
}
