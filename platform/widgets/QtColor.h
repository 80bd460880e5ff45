// TColor to QColor, for the window layer only. A system colour (clBtnFace, ...) takes its red,
// green and blue from the desktop's palette.
#pragma once

#include "TColor.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

inline QColor ToQColor(TColor color)
{
    if (!IsSystemColor(color))
        return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
    // The system colours there are: clWindowText and clBtnFace.
    return QApplication::palette().color(color == clWindowText ? QPalette::WindowText : QPalette::Button);
}
