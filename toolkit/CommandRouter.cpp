/*
 * Turns a triggered QAction into a walk along the chain of command maps, then refreshes the stored
 * actions from the same chain. Each action carries its id into execute, which stops at the first
 * map that takes it and ends in updateAll; that applies query's answer to each action.
 */
#include "toolkit/CommandRouter.h"

#include <QAction>

CommandRouter::CommandRouter(QObject* parent)
    : QObject(parent)
{
}

void CommandRouter::setChain(std::vector<const CommandMap*> chain)
{
    m_chain = std::move(chain);
}

QAction* CommandRouter::action(std::uint16_t id)
{
    if (QAction* existing = findAction(id))
        return existing;
    // Owned by the router; it keeps QAction's default state until the next updateAll.
    auto* created = new QAction(this);
    created->setData(id);
    created->setObjectName(QString::number(id));
    connect(created, &QAction::triggered, this, [this, id] { execute(id); });
    m_actions.emplace(id, created);
    return created;
}

QAction* CommandRouter::findAction(std::uint16_t id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CommandRouter::execute(std::uint16_t id)
{
    bool handled = false;
    for (const CommandMap* map : m_chain) {
        if (map->dispatch(id)) {
            handled = true;
            break;
        }
    }
    // Triggering a checkable action flips its check mark first; this pass puts back the state the
    // update handlers decide.
    updateAll();
    return handled;
}

CCmdUI CommandRouter::query(std::uint16_t id) const
{
    CCmdUI ui(id);
    for (const CommandMap* map : m_chain) {
        if (map->update(ui))
            return ui;
    }
    bool handled = false;
    for (const CommandMap* map : m_chain)
        handled = handled || map->handles(id);
    ui.Enable(handled);
    return ui;
}

void CommandRouter::updateAll()
{
    for (const auto& [id, act] : m_actions)
        apply(act, query(id));
}

void CommandRouter::apply(QAction* act, const CCmdUI& ui)
{
    act->setEnabled(ui.enabled());
    // Only a checked item is checkable, so unchecked items show no box.
    act->setCheckable(ui.checked());
    act->setChecked(ui.checked());
}
