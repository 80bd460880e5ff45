// Reading the BMP files the program carries.
#pragma once

#include "TBitmap.h"

#include <cstdint>
#include <span>

// Reads an uncompressed 24-bit BMP with the 40-byte information header, rows bottom-up or
// top-down, into a 24-bit TBitmap. Reads only within `file`. Throws EInvalidGraphic, saying what
// is wrong, for anything else: another kind of BMP, a bad header, or pixels cut short.
TBitmap ReadBmp(std::span<const std::uint8_t> file);
