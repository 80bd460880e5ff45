// Test pictures: the stored one, made ones, and their storage byte for byte.
#pragma once

#include "StoredPicture.h"
#include "TBitmap.h"

#include <vector>

// The colour of halftone palette entry `index`.
inline TColor Halftone(int index) { return ToColor(kHalftonePalette[index]); }

// The index of the halftone entry nearest to `color`, by the exhaustive rule.
inline int NearestHalftone(TColor color)
{
    return NearestPaletteIndex(kHalftonePalette, GetRValue(color), GetGValue(color), GetBValue(color));
}

// Every storage byte, padding included, as storage holds them.
inline std::vector<std::uint8_t> StorageOf(const TBitmap& bitmap)
{
    const TPixelView pixels = bitmap.Pixels();
    return {pixels.Bits(), pixels.Bits() + pixels.ByteCount()};
}

// A 24-bit picture whose pixel (x, y) is colour(x, y), written straight into its rows.
template <class F> TBitmap Picture24(int width, int height, F color)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            std::uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
        }
    return bitmap;
}
