#pragma once

#include "toolkit/MenuResource.h"

#include <QMenuBar>

class CommandRouter;
class QMenu;

// The frame's menu bar, built from a menu resource. Every item is the
// router's action for its id; each popup asks the router for fresh states
// before it shows. F10 opens its first menu, as in every desktop toolkit.
class CXTMenuBar : public QMenuBar {
    Q_OBJECT
public:
    CXTMenuBar(CommandRouter& router, QWidget* parent);

    bool LoadMenu(const MenuResource& resource);
    // Opens the first menu, as F10 does.
    void OpenFirstMenu();

signals:
    // A popup of the bar opened or closed; the frame's status pane follows.
    void menuOpened();
    void menuClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setItemText(QAction* action, const QString& text);
    QMenu* buildPopup(const MenuItem& item, QWidget* parent);
    void fill(QMenu* menu, const std::vector<MenuItem>& items);

    CommandRouter& m_router;
};
