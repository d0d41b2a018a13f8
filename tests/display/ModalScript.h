#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

// Answers the modal windows that open while code under test runs, one step
// per window in turn, so a modal run can be driven without blocking. A
// window with no step left is closed and counted as unexpected.
class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalScript(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    int handled() const { return m_handled; }
    int unexpected() const { return m_unexpected; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        m_last = modal;
        if (m_handled < static_cast<int>(m_steps.size())) {
            m_steps[static_cast<std::size_t>(m_handled++)](modal);
        } else {
            ++m_unexpected;
            modal->close();
        }
    }

    std::vector<Step> m_steps;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_handled = 0;
    int m_unexpected = 0;
};
