#pragma once

#include "toolkit/CommandMap.h"

#include <QObject>
#include <cstdint>
#include <map>
#include <vector>

class QAction;

// Routes numbered commands through an ordered chain of command maps (the
// first map that handles a command wins) and keeps one QAction per id, so
// menu items and toolbar buttons of the same command always agree.
class CommandRouter : public QObject {
    Q_OBJECT
public:
    explicit CommandRouter(QObject* parent = nullptr);

    // The chain, first asked first. The maps must outlive the router's use.
    void setChain(std::vector<const CommandMap*> chain);

    // The action of a command, created on first request.
    QAction* action(std::uint16_t id);
    QAction* findAction(std::uint16_t id) const;

    // Runs the command through the chain; false when nobody handles it.
    // Every command is followed by an update pass.
    bool execute(std::uint16_t id);

    // Asks the chain for every action's enabled state and check mark. A
    // command without an update handler is enabled when some map handles
    // it and disabled otherwise.
    void updateAll();
    CCmdUI query(std::uint16_t id) const;

private:
    void apply(QAction* action, const CCmdUI& ui);

    std::vector<const CommandMap*> m_chain;
    std::map<std::uint16_t, QAction*> m_actions;
};
