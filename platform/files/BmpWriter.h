// Writing a picture as a BMP file, in the layout the reader reads.
#pragma once

#include "TBitmap.h"

#include <cstdint>
#include <span>
#include <vector>

// The BMP file of `bitmap` at its own pixel format: a 14-byte file header, the 40-byte
// information header and the rows bottom-up, padded to 4 bytes, exactly as the bitmap stores
// them. At 8 bits the 256-entry palette (blue, green, red, 0) comes between the headers and the
// pixels. No compression; 96 dots per inch. Throws EInvalidGraphicOperation for a picture with no
// pixels, which a BMP cannot hold, and for one whose file would pass 4 GB.
std::vector<std::uint8_t> WriteBmp(const TBitmap& bitmap);

// The same layout for any picture view: at 8 bits with the colour table `palette` of 1 to 256
// entries (its length the header's colours used), at 24 bits with none. Throws
// EInvalidGraphicOperation as above, and for a table that does not fit the format.
std::vector<std::uint8_t> WriteBmp(TPixelView pixels, std::span<const TPaletteEntry> palette);
