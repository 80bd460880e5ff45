#include "TColorGrid.h"

#include "MenuKeys.h"
#include "PictureFiles.h"
#include "QtColor.h"
#include "TApplication.h"
#include "TReader.h"
#include "Exceptions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The contrast of two colours as WCAG 2 defines it, from 1 (none) to 21 (black on white).
double Contrast(QColor a, QColor b)
{
    auto luminance = [](QColor c) {
        auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Black or white, whichever reads better on the cell (at least 4.58:1 on any colour), for the
// marker's text and the focus ring.
QColor MarkerColor(TColor cell)
{
    const QColor color = ToQColor(cell);
    return Contrast(color, Qt::black) >= Contrast(color, Qt::white) ? Qt::black : Qt::white;
}

class GridWidget : public QWidget {
public:
    explicit GridWidget(TColorGrid& grid) : grid_(grid)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    const TColorGrid& Grid() const { return grid_; }

    QRect CellRect(int index) const
    {
        const int w = width() / TColorGrid::kColumns;
        const int h = height() / TColorGrid::kRows;
        return {index % TColorGrid::kColumns * w, index / TColorGrid::kColumns * h, w, h};
    }

    // Tells assistive technology that the foreground cell is selected, or has the focus.
    void AnnounceCell(QAccessible::Event type)
    {
        QAccessibleEvent event(this, type);
        event.setChild(grid_.ForegroundIndex());
        QAccessible::updateAccessibility(&event);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < TColorGrid::kCells; ++i) {
            const QRect cell = CellRect(i);
            const TColor color = TColorGrid::CellColor(i);
            painter.fillRect(cell, ToQColor(color));
            if (i == grid_.ForegroundIndex()) {
                painter.setPen(MarkerColor(color));
                painter.drawText(cell, Qt::AlignCenter, "FG");
            }
        }
        if (hasFocus()) {
            // A solid ring 2 pixels wide inside the foreground cell, in the marker's colour, with
            // the cell's own colour on both sides of it; drawn here rather than by the style,
            // which may show focus only after a Tab.
            const int index = grid_.ForegroundIndex();
            painter.setPen(QPen(MarkerColor(TColorGrid::CellColor(index)), 2, Qt::SolidLine, Qt::SquareCap,
                                Qt::MiterJoin));
            painter.drawRect(QRectF(CellRect(index)).adjusted(4, 4, -4, -4));
        }
    }

    // The focus rectangle around the foreground cell comes and goes with the focus. A screen
    // reader hears of the grid when this returns; the foreground cell takes its focus next, so
    // that where the grid stands is said too.
    void focusInEvent(QFocusEvent*) override
    {
        update();
        QMetaObject::invokeMethod(this, [this] {
            if (hasFocus())
                AnnounceCell(QAccessible::Focus);
        }, Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent*) override { update(); }

    // The right button, the Menu key or Shift+F10: the menu that exports the grid's colours.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const bool mouse = event->reason() == QContextMenuEvent::Mouse;
        OpenMenu(mouse ? event->globalPos() : mapToGlobal(CellRect(grid_.ForegroundIndex()).center()), !mouse);
    }

    void mousePressEvent(QMouseEvent* event) override { Pick(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Pick(event); }

    // Arrows move the foreground cell within the grid's rows and columns; Home and End go to the
    // first and last cell.
    void keyPressEvent(QKeyEvent* event) override
    {
        constexpr int columns = TColorGrid::kColumns;
        const int index = grid_.ForegroundIndex();
        if (IsMenuKey(*event)) {
            // A window system that makes the Menu key a context menu event has opened it already.
            if (!event->isAutoRepeat() && !QApplication::activePopupWidget())
                OpenMenu(mapToGlobal(CellRect(index).center()), true);
            return;
        }
        int next;
        switch (event->key()) {
        case Qt::Key_Left: next = index % columns > 0 ? index - 1 : index; break;
        case Qt::Key_Right: next = index % columns < columns - 1 ? index + 1 : index; break;
        case Qt::Key_Up: next = index >= columns ? index - columns : index; break;
        case Qt::Key_Down: next = index + columns < TColorGrid::kCells ? index + columns : index; break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = TColorGrid::kCells - 1; break;
        default: QWidget::keyPressEvent(event); return;
        }
        grid_.SetForegroundIndex(next);
    }

private:
    void OpenMenu(QPoint global, bool fromKeyboard)
    {
        delete menu_;
        menu_ = new QMenu(this);
        menu_->setObjectName("GridMenu");
        menu_->setAccessibleName(QString::fromUtf8("顏色格選單"));
        menu_->setAttribute(Qt::WA_DeleteOnClose);
        QAction* export16 = menu_->addAction(QString::fromUtf8("匯出 16 色（GIMP 調色盤）…"));
        export16->setObjectName("ExportGridColours");
        connect(export16, &QAction::triggered, this, [this] {
            Application->Dispatch([this] {
                TPaletteEntry entries[TColorGrid::kCells];
                for (int i = 0; i < TColorGrid::kCells; ++i) {
                    const TColor color = TColorGrid::CellColor(i);
                    entries[i] = {GetRValue(color), GetGValue(color), GetBValue(color)};
                }
                ExportPaletteAs(window(), entries, "格", QString::fromUtf8("匯出顏色格的 16 色"),
                                QString::fromUtf8("顏色格.gpl"));
            });
        });
        menu_->popup(global);
        if (fromKeyboard)
            menu_->setActiveAction(export16);
    }

    // The primary button picks the foreground cell, pressed or dragged over.
    void Pick(QMouseEvent* event)
    {
        const QPoint at = event->position().toPoint();
        if (!(event->buttons() & Qt::LeftButton) || !rect().contains(at))
            return;
        for (int i = 0; i < TColorGrid::kCells; ++i)
            if (CellRect(i).contains(at)) {
                grid_.SetForegroundIndex(i);
                return;
            }
    }

    TColorGrid& grid_;
    QPointer<QMenu> menu_;
};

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
    CellAccessible(GridWidget& widget, int index) : widget_(widget), index_(index) {}

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_.window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&widget_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? CellName(widget_.Grid(), index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QRect cell = widget_.CellRect(index_);
        return {widget_.mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.selected = index_ == widget_.Grid().ForegroundIndex();
        state.focused = state.selected && widget_.hasFocus();
        return state;
    }

private:
    GridWidget& widget_;
    int index_;
};

// The grid as a list of 16 cells. The cells' interfaces are registered with Qt, which owns
// them, and unregistered when the grid goes.
class GridAccessible : public QAccessibleWidget {
public:
    explicit GridAccessible(GridWidget& widget) : QAccessibleWidget(&widget, QAccessible::List)
    {
        for (int i = 0; i < TColorGrid::kCells; ++i)
            cells_[i] = QAccessible::registerAccessibleInterface(new CellAccessible(widget, i));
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
    QAccessibleInterface* focusChild() const override { return child(static_cast<const GridWidget*>(widget())->Grid().ForegroundIndex()); }

private:
    QAccessible::Id cells_[TColorGrid::kCells];
};

QAccessibleInterface* GridAccessibleFactory(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<GridWidget*>(object))
        return new GridAccessible(*widget);
    return nullptr;
}

void CheckIndex(int index)
{
    if (index < 0 || index >= TColorGrid::kCells)
        throw EInvalidOperation("A colour grid has no cell " + std::to_string(index) + ": its cells are 0 to 15");
}

}  // namespace

TColorGrid::TColorGrid(TComponent* owner) : TControl(owner, new GridWidget(*this), true)
{
    // Qt forgets installed factories when its application object goes (a start at another scale);
    // installing one again is a no-op while it is there.
    QAccessible::installFactory(GridAccessibleFactory);
}

void TColorGrid::SetForegroundIndex(int index)
{
    CheckIndex(index);
    foregroundIndex_ = index;
    foregroundColor_ = ColorOfCell(index);
    auto& widget = *static_cast<GridWidget*>(Handle());
    widget.update();
    widget.AnnounceCell(QAccessible::Selection);
    if (widget.hasFocus())
        widget.AnnounceCell(QAccessible::Focus);
}

TColor TColorGrid::CellColor(int index)
{
    CheckIndex(index);
    return ColorOfCell(index);
}

void TColorGrid::ReadProperty(const DescProperty& property, TReader& reader)
{
    static constexpr TProperty<TColorGrid> kProperties[] = {
        {"ForegroundIndex", [](TColorGrid& g, const DescValue& v, TReader& r) {
             g.SetForegroundIndex(r.Integer(v, 0, kCells - 1));
         }},
        {"BackgroundEnabled", [](TColorGrid&, const DescValue& v, TReader& r) { r.Enum<bool>(v, {{"False", false}}); }},
        {"Ctl3D", [](TColorGrid&, const DescValue& v, TReader& r) { r.Enum<bool>(v, {{"False", false}}); }},
        {"ParentCtl3D", [](TColorGrid&, const DescValue& v, TReader& r) { r.Enum<bool>(v, {{"False", false}}); }},
    };
    if (!ReadPropertyFrom<TColorGrid>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
