#include "viewing/ScrollKeys.h"

std::optional<ScrollKeyAction> ScrollKeyActionFor(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Backtab: // what Qt makes of Shift+Tab
        return ScrollKeyAction{Qt::Horizontal, PageUp};
    case Qt::Key_Tab:
        return ScrollKeyAction{Qt::Horizontal, shift ? PageUp : PageDown};
    case Qt::Key_PageUp:
        return ScrollKeyAction{Qt::Vertical, PageUp};
    case Qt::Key_PageDown:
        return ScrollKeyAction{Qt::Vertical, PageDown};
    case Qt::Key_Home:
        return ctrl ? ScrollKeyAction{Qt::Vertical, Top} : ScrollKeyAction{Qt::Horizontal, Top};
    case Qt::Key_End:
        return ctrl ? ScrollKeyAction{Qt::Vertical, Bottom} : ScrollKeyAction{Qt::Horizontal, Bottom};
    case Qt::Key_Left:
        return ScrollKeyAction{Qt::Horizontal, LineUp};
    case Qt::Key_Right:
        return ScrollKeyAction{Qt::Horizontal, LineDown};
    case Qt::Key_Up:
        return ScrollKeyAction{Qt::Vertical, LineUp};
    case Qt::Key_Down:
        return ScrollKeyAction{Qt::Vertical, LineDown};
    default:
        return std::nullopt;
    }
}

bool IsContextMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers.testFlag(Qt::ShiftModifier));
}
