/*
 * Builds a tree of two levels for assistive technology: a list interface for the widget and one
 * child interface for each cell. The list creates and registers its cells when it is constructed,
 * keeps only their ids, and looks the interfaces up by id when asked for a child. Colours,
 * positions, selection and focus are read through the view's callbacks at each query, so no copy
 * here can go stale. The cells refer to the view stored in the list, so they must not outlive it.
 */
#include "ColorGridAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <vector>

namespace {

// What a screen reader says of a cell: its colour as red, green and blue, and whether it is the
// foreground cell.
QString CellName(const TColorGridView& view, int index)
{
    const TColor color = view.cellColor(index);
    QString name =
        QString::fromUtf8("紅 %1 綠 %2 藍 %3").arg(GetRValue(color)).arg(GetGValue(color)).arg(GetBValue(color));
    if (index == view.foregroundIndex())
        name += QString::fromUtf8("，前景");
    return name;
}

class CellAccessible : public QAccessibleInterface {
public:
    CellAccessible(const TColorGridView& view, int index) : view_(view), index_(index) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_.widget.window()->windowHandle(); }
    // Asks Qt for the widget's interface rather than keeping a pointer to the list that created
    // this cell.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&view_.widget); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? CellName(view_, index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        // cellRect is in the widget's coordinates, while Qt expects an interface's rectangle in
        // screen coordinates; only the corner needs mapping, as the size stays the same.
        const QRect cell = view_.cellRect(index_);
        return {view_.widget.mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        // The foreground cell is the selected one, and it alone can be focused, since the keyboard
        // focus itself belongs to the widget.
        state.selected = index_ == view_.foregroundIndex();
        state.focused = state.selected && view_.widget.hasFocus();
        return state;
    }

private:
    // Refers to the view_ member of the GridAccessible that made this cell, not to a copy.
    const TColorGridView& view_;
    int index_;
};

// The grid as a list of its cells. The cells' interfaces are registered with Qt, which owns
// them, and unregistered when the grid goes.
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(TColorGridView view)
        : QAccessibleWidget(&view.widget, QAccessible::List), view_(std::move(view))
    {
        // Uses the member view_, because the parameter has been moved from by now and the cells
        // keep a reference to what they are given. Ids are added in index order, so cells_[i]
        // belongs to cell i.
        for (int i = 0; i < view_.cells; ++i)
            cells_.push_back(QAccessible::registerAccessibleInterface(new CellAccessible(view_, i)));
    }
    ~GridAccessible() override
    {
        // Runs while view_ still exists, since members are destroyed after the destructor's body.
        for (QAccessible::Id id : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return view_.cells; }
    QAccessibleInterface* child(int index) const override
    {
        // Checked before the cast, where a negative index would become a huge one; focusChild also
        // relies on this to get null when the foreground index names no cell.
        return index >= 0 && index < view_.cells
                   ? QAccessible::accessibleInterface(cells_[static_cast<std::size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < cells_.size(); ++i)
            if (QAccessible::accessibleInterface(cells_[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* focusChild() const override { return child(view_.foregroundIndex()); }

private:
    TColorGridView view_;
    std::vector<QAccessible::Id> cells_;
};

}  // namespace

QAccessibleInterface* ColorGridAccessible(TColorGridView view) { return new GridAccessible(std::move(view)); }
