#include "toolkit/CXTHyperLink.h"

#include "toolkit/HyperLinkAccessible.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>

CXTHyperLink::CXTHyperLink(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    InstallHyperLinkAccessibility();
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, so the link works without a mouse too.
    setFocusPolicy(Qt::TabFocus);
}

void CXTHyperLink::SetURL(const QString& target)
{
    m_target = target;
    setToolTip(target);
}

void CXTHyperLink::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// Like a button, the link acts when the press is let go over it.
void CXTHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        OpenTarget();
}

void CXTHyperLink::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenTarget();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void CXTHyperLink::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The link is a Tab stop where Enter opens the page: show when it has
    // the focus, as a button does.
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = palette().color(backgroundRole());
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// As every web command of the program, a failure says nothing.
void CXTHyperLink::OpenTarget()
{
    const QUrl url(m_target, QUrl::StrictMode);
    if (url.isValid() && !url.isRelative())
        QDesktopServices::openUrl(url);
}
