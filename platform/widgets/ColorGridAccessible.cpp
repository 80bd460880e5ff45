#include "ColorGridAccessible.h"

#include "TColorGrid.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// What a screen reader says of a cell: its colour as red, green and blue, and whether it is the
// foreground cell.
QString CellName(const TColorGrid& grid, int index)
{
    const TColor color = TColorGrid::CellColor(index);
    QString name = QString::fromUtf8("紅 %1 綠 %2 藍 %3").arg(GetRValue(color)).arg(GetGValue(color)).arg(GetBValue(color));
    if (index == grid.ForegroundIndex())
        name += QString::fromUtf8("，前景");
    return name;
}

class CellAccessible : public QAccessibleInterface {
public:
    CellAccessible(const TColorGridView& view, int index) : view_(view), index_(index) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_.widget.window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&view_.widget); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? CellName(view_.grid, index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QRect cell = view_.cellRect(index_);
        return {view_.widget.mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.selected = index_ == view_.grid.ForegroundIndex();
        state.focused = state.selected && view_.widget.hasFocus();
        return state;
    }

private:
    const TColorGridView& view_;
    int index_;
};

// The grid as a list of 16 cells. The cells' interfaces are registered with Qt, which owns
// them, and unregistered when the grid goes.
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(TColorGridView view) : QAccessibleWidget(&view.widget, QAccessible::List), view_(std::move(view))
    {
        for (int i = 0; i < TColorGrid::kCells; ++i)
            cells_[i] = QAccessible::registerAccessibleInterface(new CellAccessible(view_, i));
    }
    ~GridAccessible() override
    {
        for (QAccessible::Id id : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return TColorGrid::kCells; }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < TColorGrid::kCells ? QAccessible::accessibleInterface(cells_[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < TColorGrid::kCells; ++i)
            if (QAccessible::accessibleInterface(cells_[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override { return child(view_.grid.ForegroundIndex()); }

private:
    TColorGridView view_;
    QAccessible::Id cells_[TColorGrid::kCells];
};

}  // namespace

QAccessibleInterface* ColorGridAccessible(TColorGridView view)
{
    return new GridAccessible(std::move(view));
}
