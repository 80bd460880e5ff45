/*
 * Finds the nearest palette entry by trying them all in index order.
 */
#include "Palette.h"

std::uint8_t NearestEntryIndex(std::span<const TPaletteEntry> entries, std::uint8_t red, std::uint8_t green,
                               std::uint8_t blue)
{
    std::size_t best = 0;
    // One more than the distance from black to white, 195075, so entry 0 is always taken first,
    // however far off it is.
    int bestDistance = 3 * 255 * 255 + 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int dr = entries[i].peRed - red;
        const int dg = entries[i].peGreen - green;
        const int db = entries[i].peBlue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {  // strict: an equal distance keeps the lower index
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}
