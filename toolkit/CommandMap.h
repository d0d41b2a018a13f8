#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>

// The state an update handler decides for one command: enabled and checked.
class CCmdUI {
public:
    explicit CCmdUI(std::uint16_t id) : m_id(id) {}

    std::uint16_t id() const { return m_id; }
    void Enable(bool enabled = true) { m_enabled = enabled; }
    void SetCheck(bool checked = true) { m_checked = checked; }
    bool enabled() const { return m_enabled; }
    bool checked() const { return m_checked; }

private:
    std::uint16_t m_id;
    bool m_enabled = true;
    bool m_checked = false;
};

// One window's table of command handlers and update handlers, by id or by
// an inclusive id range.
class CommandMap {
public:
    using Handler = std::function<void(std::uint16_t id)>;
    using UpdateHandler = std::function<void(CCmdUI& ui)>;

    void onCommand(std::uint16_t id, std::function<void()> handler);
    void onCommandRange(std::uint16_t first, std::uint16_t last, Handler handler);
    void onUpdate(std::uint16_t id, UpdateHandler handler);
    void onUpdateRange(std::uint16_t first, std::uint16_t last, UpdateHandler handler);

    // Runs the command's handler; false when this map has none.
    bool dispatch(std::uint16_t id) const;
    // Runs the command's update handler; false when this map has none.
    bool update(CCmdUI& ui) const;
    bool handles(std::uint16_t id) const;

private:
    template <typename T>
    struct Range {
        std::uint16_t last;
        T handler;
    };
    template <typename T>
    static const T* find(const std::map<std::uint16_t, Range<T>>& table, std::uint16_t id);

    std::map<std::uint16_t, Range<Handler>> m_commands;   // keyed by first id
    std::map<std::uint16_t, Range<UpdateHandler>> m_updates;
};
