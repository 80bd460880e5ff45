// Reading and writing test pictures straight through their scan lines.
#pragma once

#include "platform/graphics/TBitmap.h"

#include <vector>

// The colour shown at (x, y): the stored colour at 24 bits, the palette colour at 8.
inline TColor ColorAt(const TBitmap& bitmap, int x, int y)
{
    const std::uint8_t* row = bitmap.ScanLine(y);
    if (bitmap.PixelFormat() == pf24bit)
        return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const TPaletteEntry& entry = bitmap.Palette()[row[x]];
    return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// Every storage byte, padding included, top row first.
inline std::vector<std::uint8_t> StorageOf(const TBitmap& bitmap)
{
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < bitmap.Height(); ++y)
        bytes.insert(bytes.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Stride());
    return bytes;
}

// A 24-bit picture whose pixel (x, y) is colour(x, y).
template <class F>
TBitmap Picture24(int width, int height, F colour)
{
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = colour(x, y);
            std::uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = GetBValue(c);
            pixel[1] = GetGValue(c);
            pixel[2] = GetRValue(c);
        }
    return bitmap;
}
