#include "toolkit/CXTMenuBar.h"

#include "toolkit/CommandRouter.h"

#include <QAction>
#include <QMenu>

CXTMenuBar::CXTMenuBar(CommandRouter& router, QWidget* parent)
    : QMenuBar(parent)
    , m_router(router)
{
}

bool CXTMenuBar::LoadMenu(const MenuResource& resource)
{
    if (resource.empty())
        return false;
    clear();
    for (const MenuItem& item : resource) {
        if (item.kind != MenuItem::Kind::Popup)
            return false;
        QMenu* popup = buildPopup(item, this);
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
            // The text after a tab is a label only: no shortcut is bound.
            QAction* action = m_router.action(item.id);
            action->setText(item.text);
            menu->addAction(action);
            break;
        }
        }
    }
}
