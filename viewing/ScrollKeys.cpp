/*
 * Maps key presses to scroll requests and recognises the context menu keys. Both functions depend
 * only on their arguments and scroll nothing themselves; a key with no scroll meaning yields
 * nullopt, so the caller can tell it apart from a request.
 */
#include "viewing/ScrollKeys.h"

std::optional<ScrollKeyAction> ScrollKeyActionFor(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Backtab: // what Qt makes of Shift+Tab
        return ScrollKeyAction{Qt::Horizontal, ScrollRequest::PageUp};
    case Qt::Key_Tab:
        // Shift is tested here too, so a Tab that arrives unconverted with Shift held still pages
        // left.
        return ScrollKeyAction{Qt::Horizontal, shift ? ScrollRequest::PageUp : ScrollRequest::PageDown};
    case Qt::Key_PageUp:
        return ScrollKeyAction{Qt::Vertical, ScrollRequest::PageUp};
    case Qt::Key_PageDown:
        return ScrollKeyAction{Qt::Vertical, ScrollRequest::PageDown};
    case Qt::Key_Home:
        // Without Ctrl, Home and End move sideways to the left or right end; Ctrl switches them to
        // the vertical bar.
        return ctrl ? ScrollKeyAction{Qt::Vertical, ScrollRequest::Top} : ScrollKeyAction{Qt::Horizontal, ScrollRequest::Top};
    case Qt::Key_End:
        return ctrl ? ScrollKeyAction{Qt::Vertical, ScrollRequest::Bottom} : ScrollKeyAction{Qt::Horizontal, ScrollRequest::Bottom};
    case Qt::Key_Left:
        return ScrollKeyAction{Qt::Horizontal, ScrollRequest::LineUp};
    case Qt::Key_Right:
        return ScrollKeyAction{Qt::Horizontal, ScrollRequest::LineDown};
    case Qt::Key_Up:
        return ScrollKeyAction{Qt::Vertical, ScrollRequest::LineUp};
    case Qt::Key_Down:
        return ScrollKeyAction{Qt::Vertical, ScrollRequest::LineDown};
    default:
        return std::nullopt;
    }
}

bool IsContextMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers.testFlag(Qt::ShiftModifier));
}
