#include "Palette.h"

std::uint8_t NearestPaletteIndex(const TPalette& palette, std::uint8_t red, std::uint8_t green,
                                 std::uint8_t blue)
{
    int best = 0;
    int bestDistance = 3 * 255 * 255 + 1;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].peRed - red;
        const int dg = palette[i].peGreen - green;
        const int db = palette[i].peBlue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {  // strict: an equal distance keeps the lower index
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}
