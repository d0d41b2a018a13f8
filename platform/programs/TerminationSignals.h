#pragma once

#include <QObject>
#include <QSocketNotifier>

// SIGTERM and SIGINT turned into a Qt signal in the event loop, so the
// program can end through its normal close instead of dying on the spot.
// A second such signal, after the first was delivered, ends the program at
// once, as the user who presses Ctrl+C twice expects.
namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Only one may exist at a time: the handlers are process-wide.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void terminationRequested();

private:
    void deliver();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace platform
