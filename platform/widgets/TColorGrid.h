// TColorGrid: 16 cells, 4 by 4, of the default palette's standard colours; the primary mouse
// button picks the foreground cell, marked "FG".
#pragma once

#include "Palette.h"
#include "TColor.h"
#include "TControl.h"

#include <functional>

class TColorGrid : public TControl {
public:
    static constexpr int kCells = 16;
    static constexpr int kColumns = 4;
    static constexpr int kRows = kCells / kColumns;

    explicit TColorGrid(TComponent* owner);
    const char* ClassName() const override { return "TColorGrid"; }

    // The colour cell `index` shows: default-palette entry index below 8, else index + 4.
    // Throws EInvalidOperation for an index outside 0 to 15.
    static TColor CellColor(int index);

    int ForegroundIndex() const { return foregroundIndex_; }
    // Throws EInvalidOperation for an index outside 0 to 15.
    void SetForegroundIndex(int index);
    // The foreground cell's colour. Inline, and kept rather than looked up: a fill asks for it
    // once per pixel.
    TColor ForegroundColor() const { return foregroundColor_; }

    // The description sets the grid's look as BackgroundEnabled, Ctl3D and ParentCtl3D, each
    // False: flat cells and no background cell, which is all the grid draws.
    void ReadProperty(const DescProperty& property, TReader& reader) override;

    // Raised when a context menu is asked for on the grid: by the right button, at the pointer,
    // or by the Menu key or Shift+F10, at the foreground cell; (x, y) is that point on the
    // screen. Without a handler the request goes on to the window.
    std::function<void(TObject* sender, int x, int y, bool fromKeyboard)> OnContextPopup;

private:
    static TColor ColorOfCell(int index) { return ToColor(DEFAULT_PALETTE[index < 8 ? index : index + 4]); }

    int foregroundIndex_ = 0;
    TColor foregroundColor_ = ColorOfCell(0);
};
