/*
 * Turns a tree of menu items into menus whose actions come from the command router. Loading makes
 * one popup for each top-level item, and buildPopup and fill call each other to nest submenus to
 * any depth. Key names in an item's text become shortcuts, which the event filter swallows before
 * the action sees them.
 */
#include "toolkit/CXTMenuBar.h"

#include "toolkit/CommandRouter.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QShortcut>

CXTMenuBar::CXTMenuBar(CommandRouter& router, QWidget* parent)
    : QMenuBar(parent)
    , m_router(router)
{
    // The shortcut belongs to the parent, so F10 works wherever the focus is in that window; a bar
    // without a parent has no such key.
    if (parent) {
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), parent);
        connect(f10, &QShortcut::activated, this, &CXTMenuBar::OpenFirstMenu);
    }
}

void CXTMenuBar::OpenFirstMenu()
{
    if (!actions().isEmpty())
        setActiveAction(actions().constFirst());
}

bool CXTMenuBar::LoadMenu(const MenuResource& resource)
{
    if (resource.empty())
        return false;
    // An empty resource has returned by now, so it leaves the present menus in place.
    clear();
    for (const MenuItem& item : resource) {
        if (item.kind != MenuItem::Kind::Popup)
            return false;
        QMenu* popup = buildPopup(item, this);
        // Submenus are not connected to these signals, so closing one inside an open menu does not
        // count as the menu closing.
        connect(popup, &QMenu::aboutToShow, this, &CXTMenuBar::menuOpened);
        connect(popup, &QMenu::aboutToHide, this, &CXTMenuBar::menuClosed);
        addMenu(popup);
    }
    return true;
}

QMenu* CXTMenuBar::buildPopup(const MenuItem& item, QWidget* parent)
{
    auto* menu = new QMenu(item.text, parent);
    connect(menu, &QMenu::aboutToShow, &m_router, &CommandRouter::updateAll);
    fill(menu, item.children);
    return menu;
}

void CXTMenuBar::fill(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Kind::Popup:
            menu->addMenu(buildPopup(item, menu));
            break;
        case MenuItem::Kind::Command: {
            QAction* action = m_router.action(item.id);
            setItemText(action, item.text);
            menu->addAction(action);
            break;
        }
        }
    }
}

// The text after a tab names keys. The action takes them as its shortcut,
// so the menu shows them right-aligned and assistive technology reads them
// as the item's key binding, apart from its name; but they are a label only,
// and pressing them does nothing.
void CXTMenuBar::setItemText(QAction* action, const QString& text)
{
    // "Open\tCtrl+O" gives the text "Open" and the shortcut Ctrl+O. Without a tab the index is -1,
    // for which left() returns the whole text.
    const qsizetype tab = text.indexOf(u'\t');
    action->setText(text.left(tab));
    if (tab < 0)
        return;
    action->setShortcut(QKeySequence(text.mid(tab + 1), QKeySequence::PortableText));
    action->installEventFilter(this);
}

bool CXTMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && qobject_cast<QAction*>(watched))
        return true;
    return QMenuBar::eventFilter(watched, event);
}
