// What the benchmarks of pixel_bench share.
#pragma once

#include "Palette.h"
#include "StoredPicture.h"
#include "TBitmap.h"

#include <vector>

// The stored picture tiled `scale` times over its area (1, 16 or 256: 1 x 1, 4 x 4 or 16 x 16
// copies), at 24 bits; made once.
const TBitmap& ScaledPicture(int scale);

// The same at 8 bits (the halftone palette); made once.
const TBitmap& Scaled8Bit(int scale);

// The fill's loop as the handler has it, without the repaint: one canvas call per pixel, the
// colour asked of the grid each time (all rows but the last).
void Fill(TBitmap& bitmap);

// Its floor at 24 bits: the same loop storing each pixel's three bytes by a function the
// compiler may not inline.
void FillByPlainStores(TBitmap& bitmap);

// How many of `indexes` (one per pixel of `picture`, top row first) name a palette colour
// farther from the pixel than its nearest one.
long FartherPixels(const TBitmap& picture, const std::vector<std::uint8_t>& indexes);

// 256 random colours from a fixed seed: the run-time tables' palette of average difficulty.
std::vector<TPaletteEntry> RandomPalette();

// The sizes every path is timed at, as multiples of the stored picture's area.
inline constexpr int kScales[] = {1, 16, 256};
