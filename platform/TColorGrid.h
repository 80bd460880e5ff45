// TColorGrid: 16 cells of the default palette's standard colours; the primary mouse button
// picks the foreground cell, marked "FG" (the secondary picks the background, marked "BG",
// when that is enabled).
#pragma once

#include "TControl.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/TColor.h"

enum class TGridOrdering { go16x1, go8x2, go4x4, go2x8, go1x16 };

class TColorGrid : public TControl {
public:
    static constexpr int kCells = 16;

    explicit TColorGrid(TComponent* owner);
    const char* ClassName() const override { return "TColorGrid"; }

    // The colour cell `index` shows: default-palette entry index below 8, else index + 4.
    static TColor CellColor(int index);

    int ForegroundIndex() const { return foregroundIndex_; }
    // Throws EInvalidOperation for an index outside 0 to 15.
    void SetForegroundIndex(int index);
    // The foreground cell's colour. Inline: a fill asks for it once per pixel.
    TColor ForegroundColor() const { return CellColor(foregroundIndex_); }

    bool BackgroundEnabled() const { return backgroundEnabled_; }
    void SetBackgroundEnabled(bool on);
    int BackgroundIndex() const { return backgroundIndex_; }
    void SetBackgroundIndex(int index);

    TGridOrdering GridOrdering() const { return ordering_; }
    void SetGridOrdering(TGridOrdering ordering);
    int Columns() const;
    int Rows() const { return kCells / Columns(); }

    // Off: flat cells; on: each cell sunk into the face, as a 3-D control.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on);
    // On: the look follows the form's, which is always 3-D.
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool on);

    void ReadProperty(const DescProperty& property, TReader& reader) override;

private:
    int foregroundIndex_ = 0;
    int backgroundIndex_ = 0;
    bool backgroundEnabled_ = true;
    TGridOrdering ordering_ = TGridOrdering::go4x4;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
};

inline TColor TColorGrid::CellColor(int index)
{
    const TPaletteEntry& entry = DEFAULT_PALETTE[index < 8 ? index : index + 4];
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}
