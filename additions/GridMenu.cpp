/*
 * Shows a one-entry menu when the grid asks for one, and when it is chosen turns the grid's cell
 * colours into palette entries and passes them to the palette export.
 */
#include "GridMenu.h"

#include "PictureFiles.h"
#include "TApplication.h"
#include "TColorGrid.h"

#include <QAction>
#include <QWidget>

TGridMenu::TGridMenu(TColorGrid& grid) : grid_(grid)
{
    grid.OnContextPopup = [this](TObject*, int x, int y, bool fromKeyboard) { Popup({x, y}, fromKeyboard); };
}

TGridMenu::~TGridMenu()
{
    grid_.OnContextPopup = nullptr;
    delete open_;
}

void TGridMenu::Popup(QPoint global, bool fromKeyboard)
{
    // Leaves at most one menu. The QPointer is null once WA_DeleteOnClose has removed the former
    // one, and deleting null does nothing.
    delete open_;
    auto* menu = new QMenu(grid_.Handle());
    menu->setObjectName("GridMenu");
    menu->setAccessibleName(QString::fromUtf8("顏色格選單"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* export16 = menu->addAction(QString::fromUtf8("匯出 16 色（GIMP 調色盤）…"));
    export16->setObjectName("ExportGridColours");
    connect(export16, &QAction::triggered, this, [this] { Application->Dispatch([this] { ExportColors(); }); });
    open_ = menu;
    menu->popup(global);
    // Opened by a key, the menu starts with its entry active, so that Enter works at once.
    if (fromKeyboard)
        menu->setActiveAction(export16);
}

void TGridMenu::ExportColors()
{
    TPaletteEntry entries[TColorGrid::kCells];
    for (int i = 0; i < TColorGrid::kCells; ++i) {
        const TColor color = TColorGrid::CellColor(i);
        entries[i] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    }
    ExportPaletteAs(grid_.Handle()->window(), entries, "格", QString::fromUtf8("匯出顏色格的 16 色"),
                    QString::fromUtf8("顏色格.gpl"));
}
