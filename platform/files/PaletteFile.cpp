#include "PaletteFile.h"

#include "Format.h"

std::string GimpPalette(std::span<const TPaletteEntry> entries, std::string_view label)
{
    std::string text = "GIMP Palette\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TPaletteEntry& e = entries[i];
        text += Format("%3d %3d %3d\t", e.peRed, e.peGreen, e.peBlue);
        text += label;
        text += Format(" %d\n", i);
    }
    return text;
}
