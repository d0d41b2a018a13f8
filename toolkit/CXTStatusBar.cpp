/*
 * Keeps a single stretching label as the message pane, which shows either a given text or the idle
 * message.
 */
#include "toolkit/CXTStatusBar.h"

#include "toolkit/StandardStrings.h"

#include <QLabel>

CXTStatusBar::CXTStatusBar(std::uint16_t barId, QWidget* parent)
    : QStatusBar(parent)
    , m_messagePane(new QLabel(this))
{
    setObjectName(QString::number(barId));
    setAccessibleName(QStringLiteral("Status Bar"));
    setSizeGripEnabled(true);
}

bool CXTStatusBar::SetIndicators(const std::vector<std::uint16_t>& indicators)
{
    // The ids are checked before anything is added, so an unknown one leaves the bar unchanged; an
    // empty list still adds the pane.
    for (const std::uint16_t id : indicators) {
        if (id != 0)
            return false;
    }
    addWidget(m_messagePane, 1);
    showIdleText();
    return true;
}

void CXTStatusBar::setPaneText(const QString& text) { m_messagePane->setText(text); }
QString CXTStatusBar::paneText() const { return m_messagePane->text(); }
void CXTStatusBar::showIdleText() { setPaneText(standard_strings::idleMessage()); }
