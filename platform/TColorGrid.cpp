/*
 * Draws 16 colour cells and lets the mouse, the keys or a form description choose the foreground
 * and background one. The grid object holds the state; its Qt widget keeps just a reference to it
 * and asks for layout, indices and colours whenever it paints or handles input. Input goes back
 * through the grid's setters, which store the new value and request a repaint, so the widget
 * changes no field itself.
 */
#include "TColorGrid.h"

#include "TReader.h"
#include "platform/base/Exceptions.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWidget>
#include <qdrawutil.h>

namespace {

QColor ToQColor(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

// Black text on light cells, white on dark ones, so the marker reads on every colour.
QColor MarkerColor(TColor cell)
{
    // The weights add up to 1000, so the sum is a brightness of 0 to 255 times 1000 and needs no
    // fractions. Pure red gives 299 * 255 = 76245, below 128000, so white text; pure green gives
    // 149685, so black.
    const int luma = 299 * GetRValue(cell) + 587 * GetGValue(cell) + 114 * GetBValue(cell);
    return luma < 128 * 1000 ? Qt::white : Qt::black;
}

class GridWidget : public QWidget {
public:
    explicit GridWidget(TColorGrid& grid) : grid_(grid)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    // Cells fill the grid row by row: with 4 columns, index 6 is column 2 of row 1. The divisions
    // round down, so a width of 100 in 8 columns gives cells of 12 and leaves 4 pixels at the
    // right that belong to no cell; a click there picks nothing.
    QRect CellRect(int index) const
    {
        const int columns = grid_.Columns();
        const int w = width() / columns;
        const int h = height() / grid_.Rows();
        return {index % columns * w, index / columns * h, w, h};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int i = 0; i < TColorGrid::kCells; ++i) {
            const QRect cell = CellRect(i);
            const TColor color = TColorGrid::CellColor(i);
            if (grid_.Ctl3D())
                qDrawShadePanel(&painter, cell, palette(), true, 2, nullptr);
            painter.fillRect(grid_.Ctl3D() ? cell.adjusted(2, 2, -2, -2) : cell, ToQColor(color));
            const bool fg = i == grid_.ForegroundIndex();
            const bool bg = grid_.BackgroundEnabled() && i == grid_.BackgroundIndex();
            if (fg || bg) {
                painter.setPen(MarkerColor(color));
                painter.drawText(cell, Qt::AlignCenter, fg && bg ? "FB" : fg ? "FG" : "BG");
            }
        }
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = CellRect(grid_.ForegroundIndex()).adjusted(2, 2, -2, -2);
            option.backgroundColor = ToQColor(TColorGrid::CellColor(grid_.ForegroundIndex()));
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }

    void mousePressEvent(QMouseEvent* event) override { Pick(event); }
    void mouseMoveEvent(QMouseEvent* event) override { Pick(event); }

    // Arrows move the foreground cell within the grid's layout; Home and End go to the first
    // and last cell.
    void keyPressEvent(QKeyEvent* event) override
    {
        // A move that would leave the grid keeps the index, without wrapping to the next row: in 4
        // columns, Right on cell 7 stays at 7 and Down on 13 stays too, as 17 is past the end.
        const int columns = grid_.Columns();
        const int index = grid_.ForegroundIndex();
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
    // The primary button picks the foreground cell, pressed or dragged over; the secondary one
    // the background cell, when there is one.
    void Pick(QMouseEvent* event)
    {
        // Uses buttons(), the buttons held down, because a move event carries no button of its
        // own. With both held, the primary one wins. Dragging outside the widget leaves the last
        // pick as it was.
        const QPoint at = event->position().toPoint();
        if (!rect().contains(at))
            return;
        for (int i = 0; i < TColorGrid::kCells; ++i) {
            if (!CellRect(i).contains(at))
                continue;
            if (event->buttons() & Qt::LeftButton)
                grid_.SetForegroundIndex(i);
            else if (event->buttons() & Qt::RightButton && grid_.BackgroundEnabled())
                grid_.SetBackgroundIndex(i);
            return;
        }
    }

    TColorGrid& grid_;
};

void CheckIndex(int index, const char* what)
{
    if (index < 0 || index >= TColorGrid::kCells)
        throw EInvalidOperation(std::string("A colour grid's ") + what + " must be a cell 0 to 15, not " +
                                std::to_string(index));
}

}  // namespace

// The widget is made before this class's own fields are initialised, so GridWidget's constructor
// may store the reference but must not read the grid through it.
TColorGrid::TColorGrid(TComponent* owner) : TControl(owner, new GridWidget(*this), true)
{
}

void TColorGrid::SetForegroundIndex(int index)
{
    CheckIndex(index, "foreground");
    foregroundIndex_ = index;
    Handle()->update();
}

void TColorGrid::SetBackgroundEnabled(bool on)
{
    backgroundEnabled_ = on;
    Handle()->update();
}

// Works while the background is disabled too: the index is kept, and its marker appears once the
// background is enabled.
void TColorGrid::SetBackgroundIndex(int index)
{
    CheckIndex(index, "background");
    backgroundIndex_ = index;
    Handle()->update();
}

int TColorGrid::Columns() const
{
    // Indexed by the enum's value, so the entries must follow the order of TGridOrdering. Each
    // divides 16 evenly, which keeps Rows() exact: go8x2 gives 8 columns and 2 rows.
    constexpr int kColumns[] = {16, 8, 4, 2, 1};
    return kColumns[static_cast<int>(ordering_)];
}

void TColorGrid::SetGridOrdering(TGridOrdering ordering)
{
    ordering_ = ordering;
    Handle()->update();
}

void TColorGrid::SetCtl3D(bool on)
{
    ctl3D_ = on;
    parentCtl3D_ = false;  // a look of its own no longer follows the form's
    Handle()->update();
}

// Turning this off keeps the current look. Since SetCtl3D clears this flag and this setter can
// force the look, the later call wins: Ctl3D off, then ParentCtl3D on, ends up 3-D.
void TColorGrid::SetParentCtl3D(bool on)
{
    parentCtl3D_ = on;
    if (on)
        ctl3D_ = true;  // forms here always have the 3-D look
    Handle()->update();
}

void TColorGrid::ReadProperty(const DescProperty& property, TReader& reader)
{
    const std::string& name = property.name;
    if (name == "ForegroundIndex")
        SetForegroundIndex(reader.Integer(property.value, 0, kCells - 1));
    else if (name == "BackgroundIndex")
        SetBackgroundIndex(reader.Integer(property.value, 0, kCells - 1));
    else if (name == "BackgroundEnabled")
        SetBackgroundEnabled(reader.Boolean(property.value));
    else if (name == "GridOrdering")
        SetGridOrdering(static_cast<TGridOrdering>(
            reader.Enum(property.value, {"go16x1", "go8x2", "go4x4", "go2x8", "go1x16"})));
    else if (name == "Ctl3D")
        SetCtl3D(reader.Boolean(property.value));
    else if (name == "ParentCtl3D")
        SetParentCtl3D(reader.Boolean(property.value));
    else
        TControl::ReadProperty(property, reader);
}
