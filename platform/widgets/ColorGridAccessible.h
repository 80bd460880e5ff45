// The colour grid to assistive technology: a list of its 16 cells, each named by its colour, the
// foreground cell selected (and focused while the grid has the focus). For the window layer only.
#pragma once

#include <QAccessible>
#include <QRect>

#include <functional>

class QWidget;
class TColorGrid;

// What the interfaces read of a grid on screen: the widget that draws it, the grid, and where
// each cell lies in the widget.
struct TColorGridView {
    QWidget& widget;
    const TColorGrid& grid;
    std::function<QRect(int index)> cellRect;
};

// The interface of the grid `view` shows. Its cells' interfaces are registered with Qt, which
// owns them, and unregistered when the grid's goes.
QAccessibleInterface* ColorGridAccessible(TColorGridView view);
