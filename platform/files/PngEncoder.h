// The PNG encoder the picture writers share, on libpng and libdeflate; for this library's own
// files only.
#pragma once

#include "Palette.h"
#include "PixelView.h"

#include <cstdint>
#include <span>
#include <vector>

// Appends `pixels` as a PNG file to `out`: with a palette, colour type 3 at 8 bits a pixel, a
// PLTE of exactly its entries and no filter, as Pillow writes indexed pictures, compressed by
// libdeflate; without one, the view's 24-bit blue-green-red pixels as 8-bit RGB, rows filtered
// as libpng chooses, zlib at level 6. The caller has checked the view and the palette. False
// when storage could not be had.
bool EncodePngRows(TPixelView pixels, std::span<const TPaletteEntry> palette, std::vector<std::uint8_t>* out);
