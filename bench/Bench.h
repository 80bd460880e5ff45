// What the benchmarks of pixel_bench share.
#pragma once

#include "TBitmap.h"

// The picture stored with the program, at 24 bits.
const TBitmap& StoredPicture();

// How many of `indexes` (one per pixel of the stored picture, top row first) name a palette
// colour farther from the pixel than its nearest one.
long FartherPixels(const std::vector<std::uint8_t>& indexes);
