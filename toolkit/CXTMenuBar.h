#pragma once

#include "toolkit/MenuResource.h"

#include <QMenuBar>

class CommandRouter;
class QMenu;

// The frame's menu bar, built from a menu resource. Every item is the
// router's action for its id; each popup asks the router for fresh states
// before it shows.
class CXTMenuBar : public QMenuBar {
    Q_OBJECT
public:
    CXTMenuBar(CommandRouter& router, QWidget* parent);

    bool LoadMenu(const MenuResource& resource);

signals:
    // A popup of the bar opened or closed; the frame's status pane follows.
    void menuOpened();
    void menuClosed();

private:
    QMenu* buildPopup(const MenuItem& item, QWidget* parent);
    void fill(QMenu* menu, const std::vector<MenuItem>& items);

    CommandRouter& m_router;
};
