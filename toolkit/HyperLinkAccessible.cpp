/*
 * Presents a CXTHyperLink to assistive technology through Qt's accessibility interface. The
 * installed factory wraps link objects, and the wrapper reads the name and address from the link
 * on each call and turns a press into OpenTarget. Requests it does not answer itself go to
 * QAccessibleWidget.
 */
#include "toolkit/HyperLinkAccessible.h"

#include "toolkit/CXTHyperLink.h"

#include <QKeySequence>

namespace {

QAccessibleInterface* hyperLinkAccessible(const QString& /*className*/, QObject* object)
{
    auto* link = qobject_cast<CXTHyperLink*>(object);
    // Null tells Qt that this factory does not cover the object, so others can be tried.
    return link ? new HyperLinkAccessible(link) : nullptr;
}

} // namespace

HyperLinkAccessible::HyperLinkAccessible(CXTHyperLink* link)
    : QAccessibleWidget(link, QAccessible::Link)
{
}

CXTHyperLink* HyperLinkAccessible::link() const
{
    // The constructor accepts only a CXTHyperLink, so the cast holds.
    return static_cast<CXTHyperLink*>(widget());
}

QString HyperLinkAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        // An accessible name set on the link takes precedence over its visible text.
        return link()->accessibleName().isEmpty() ? link()->text() : link()->accessibleName();
    case QAccessible::Description:
        return link()->GetURL();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State HyperLinkAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = true;
    return state;
}

QStringList HyperLinkAccessible::actionNames() const
{
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void HyperLinkAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        link()->OpenTarget();
    else
        QAccessibleWidget::doAction(actionName);
}

QStringList HyperLinkAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction())
        return {QKeySequence(Qt::Key_Return).toString()};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

void InstallHyperLinkAccessibility()
{
    // The static initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = (QAccessible::installFactory(hyperLinkAccessible), true);
    Q_UNUSED(installed);
}
