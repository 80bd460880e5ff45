// The colour grid to assistive technology: a list of its 16 cells, each named by its colour, the
// foreground cell selected (and focused while the grid has the focus). For the window layer only.
#pragma once

#include "TColor.h"

#include <QAccessible>
#include <QRect>

#include <functional>

class QWidget;

// What the interfaces read of a grid on screen: the widget that draws it, its cells, where each
// lies in the widget, its colour, and which is the foreground cell.
struct TColorGridView {
    QWidget& widget;
    int cells;
    std::function<QRect(int index)> cellRect;
    std::function<TColor(int index)> cellColor;
    std::function<int()> foregroundIndex;
};

// The interface of the grid `view` shows. Its cells' interfaces are registered with Qt, which
// owns them, and unregistered when the grid's goes.
QAccessibleInterface* ColorGridAccessible(TColorGridView view);
