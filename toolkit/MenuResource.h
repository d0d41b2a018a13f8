#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A menu as data: items with their texts and command ids, separators and
// submenus, in order.
struct MenuItem {
    enum class Kind { Command, Separator, Popup };

    Kind kind = Kind::Command;
    QString text;
    std::uint16_t id = 0;
    std::vector<MenuItem> children;

    static MenuItem command(const QString& text, std::uint16_t id) { return {Kind::Command, text, id, {}}; }
    static MenuItem separator() { return {Kind::Separator, {}, 0, {}}; }
    static MenuItem popup(const QString& text, std::vector<MenuItem> children)
    {
        return {Kind::Popup, text, 0, std::move(children)};
    }
};

using MenuResource = std::vector<MenuItem>;
