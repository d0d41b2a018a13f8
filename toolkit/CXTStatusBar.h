#pragma once

#include <QStatusBar>
#include <cstdint>
#include <vector>

class QLabel;

// The frame's status bar: one message pane showing "Ready" when idle and a
// command's prompt while its menu item is highlighted.
class CXTStatusBar : public QStatusBar {
    Q_OBJECT
public:
    CXTStatusBar(std::uint16_t barId, QWidget* parent);

    // Only the separator indicator (0), the message pane, is known here.
    bool SetIndicators(const std::vector<std::uint16_t>& indicators);
    void setPaneText(const QString& text);
    QString paneText() const;
    void showIdleText();

private:
    QLabel* m_messagePane;
};
