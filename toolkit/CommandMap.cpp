/*
 * Keeps command and update handlers in two tables keyed by the first id of an inclusive range; a
 * single id is stored as a range of one. Lookups go through find, and a miss comes back as false
 * so the caller can ask another map.
 */
#include "toolkit/CommandMap.h"

void CommandMap::onCommand(std::uint16_t id, std::function<void()> handler)
{
    onCommandRange(id, id, [handler = std::move(handler)](std::uint16_t) { handler(); });
}

void CommandMap::onCommandRange(std::uint16_t first, std::uint16_t last, Handler handler)
{
    // Registering the same first id again replaces the earlier range and handler.
    m_commands[first] = {last, std::move(handler)};
}

void CommandMap::onUpdate(std::uint16_t id, UpdateHandler handler)
{
    onUpdateRange(id, id, std::move(handler));
}

void CommandMap::onUpdateRange(std::uint16_t first, std::uint16_t last, UpdateHandler handler)
{
    m_updates[first] = {last, std::move(handler)};
}

template <typename T>
const T* CommandMap::find(const std::map<std::uint16_t, Range<T>>& table, std::uint16_t id)
{
    // The entry whose first id is the greatest one not above id.
    auto it = table.upper_bound(id);
    if (it == table.begin())
        return nullptr;
    --it;
    // Only this one candidate is checked, so ranges in a table must not overlap: with 100 to 200
    // and 150 to 150, id 160 finds nothing.
    return id <= it->second.last ? &it->second.handler : nullptr;
}

bool CommandMap::dispatch(std::uint16_t id) const
{
    const Handler* handler = find(m_commands, id);
    if (!handler)
        return false;
    (*handler)(id);
    return true;
}

bool CommandMap::update(CCmdUI& ui) const
{
    const UpdateHandler* handler = find(m_updates, ui.id());
    if (!handler)
        return false;
    (*handler)(ui);
    return true;
}

bool CommandMap::handles(std::uint16_t id) const
{
    return find(m_commands, id) != nullptr;
}
