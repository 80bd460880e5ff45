// The keys that ask for a context menu, for the window layer only.
#pragma once

#include <QKeyEvent>

// The Menu key, and Shift+F10 for keyboards without one.
inline bool IsMenuKey(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}
