// Writing 8-bit indexed pictures whose colour table is exactly a given palette, in its order
// and count: as PNG (a PLTE of N entries) or BMP (N colours), and choosing between them.
#pragma once

#include "Palette.h"
#include "TBitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TPictureFileType { Bmp, Png };

// The type a file name's suffix names (".png" or ".bmp", in any case), or nothing.
std::optional<TPictureFileType> PictureFileTypeOfName(std::string_view path);
// The suffix of a type, without its dot: "png", "bmp".
std::string_view PictureFileSuffix(TPictureFileType type);

// `pixels` (8 bits a pixel, each an index into `palette`) as a PNG file: colour type 3 at 8 bits
// a pixel, a PLTE of exactly the palette's entries in order (unused ones too), no transparency,
// no filter, zlib at level 6 (the size Pillow writes). Throws EInvalidGraphicOperation for a
// palette of 0 or more than 256 entries, pixels not at 8 bits, an empty picture, or a pixel
// indexing past the palette.
std::vector<std::uint8_t> EncodeIndexedPng(TPixelView pixels, std::span<const TPaletteEntry> palette);

// The same picture as an uncompressed 8-bit BMP whose colour table is the palette's N entries
// (blue, green, red, 0), N in the header's colours-used field. Throws as EncodeIndexedPng does,
// and for a file that would pass 4 GB.
std::vector<std::uint8_t> EncodeIndexedBmp(TPixelView pixels, std::span<const TPaletteEntry> palette);

// Encodes as `type` says and writes the file whole or not at all (WriteFileReplacing, whose
// errors it throws, after those of the encoders).
void SaveIndexedPicture(const std::string& path, TPictureFileType type, TPixelView pixels,
                        std::span<const TPaletteEntry> palette);
