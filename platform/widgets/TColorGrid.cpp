#include "TColorGrid.h"

#include "AccessibleFactory.h"
#include "ColorGridAccessible.h"
#include "Exceptions.h"
#include "MenuKeys.h"
#include "QtColor.h"
#include "TReader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
    explicit GridWidget(TColorGrid& grid) : grid_(grid) { setFocusPolicy(Qt::StrongFocus); }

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
            painter.setPen(
                QPen(MarkerColor(TColorGrid::CellColor(index)), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(QRectF(CellRect(index)).adjusted(4, 4, -4, -4));
        }
    }

    // The focus rectangle around the foreground cell comes and goes with the focus. A screen
    // reader hears of the grid when this returns; the foreground cell takes its focus next, so
    // that where the grid stands is said too.
    void focusInEvent(QFocusEvent*) override
    {
        update();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus())
                    AnnounceCell(QAccessible::Focus);
            },
            Qt::QueuedConnection);
    }
    void focusOutEvent(QFocusEvent*) override { update(); }

    // The right button, the Menu key or Shift+F10: the grid's context menu, where one is offered.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!grid_.OnContextPopup) {
            event->ignore();
            return;
        }
        const bool mouse = event->reason() == QContextMenuEvent::Mouse;
        AskForMenu(mouse ? event->globalPos() : mapToGlobal(CellRect(grid_.ForegroundIndex()).center()), !mouse);
    }

    void mousePressEvent(QMouseEvent* event) override { Pick(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Pick(event); }

    // Arrows move the foreground cell within the grid's rows and columns; Home and End go to the
    // first and last cell.
    void keyPressEvent(QKeyEvent* event) override
    {
        constexpr int columns = TColorGrid::kColumns;
        const int index = grid_.ForegroundIndex();
        if (IsMenuKey(*event) && grid_.OnContextPopup) {
            // A window system that makes the Menu key a context menu event has opened it already.
            if (!event->isAutoRepeat() && !QApplication::activePopupWidget())
                AskForMenu(mapToGlobal(CellRect(index).center()), true);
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
    void AskForMenu(QPoint global, bool fromKeyboard)
    {
        grid_.OnContextPopup(&grid_, global.x(), global.y(), fromKeyboard);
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
};

QAccessibleInterface* GridAccessibleFactory(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<GridWidget*>(object))
        return ColorGridAccessible({*widget, TColorGrid::kCells,
                                    [widget](int index) { return widget->CellRect(index); }, TColorGrid::CellColor,
                                    [widget] { return widget->Grid().ForegroundIndex(); }});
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
    InstallAccessibleFactory(GridAccessibleFactory);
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
        {"ForegroundIndex",
         [](TColorGrid& g, const DescValue& v, TReader& r) { g.SetForegroundIndex(r.Integer(v, 0, kCells - 1)); }},
        {"BackgroundEnabled",
         [](TColorGrid&, const DescValue& v, TReader& r) {
             r.Enum<bool>(v, {{"False", false}});
         }},
        {"Ctl3D",
         [](TColorGrid&, const DescValue& v, TReader& r) {
             r.Enum<bool>(v, {{"False", false}});
         }},
        {"ParentCtl3D",
         [](TColorGrid&, const DescValue& v, TReader& r) {
             r.Enum<bool>(v, {{"False", false}});
         }},
    };
    if (!ReadPropertyFrom<TColorGrid>(kProperties, *this, property, reader))
        TControl::ReadProperty(property, reader);
}
