#pragma once

#include "viewing/ScrollRequest.h"

#include <Qt>
#include <optional>

// The keys that scroll the view, and the scroll request each one sends.
struct ScrollKeyAction {
    Qt::Orientation bar;
    ScrollRequest request;
};

std::optional<ScrollKeyAction> ScrollKeyActionFor(int key, Qt::KeyboardModifiers modifiers);

// Shift+F10 and the Menu key ask for the context menu from the keyboard;
// Qt turns only the Menu key into a context-menu request on its own.
bool IsContextMenuKey(int key, Qt::KeyboardModifiers modifiers);
