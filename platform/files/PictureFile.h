// A picture saved as it is, at its own size and pixel format: as a BMP or a PNG.
#pragma once

#include "IndexedPictureFile.h"
#include "TBitmap.h"

#include <cstdint>
#include <string>
#include <vector>

// The picture as a PNG file at its own pixel format: 8-bit indexed with its 256-entry palette,
// or 24-bit RGB. Throws EInvalidGraphicOperation for an empty picture, EOutOfResources when the
// encoder runs out of memory.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);

// Writes the picture to `path` as a BMP (WriteBmp) or a PNG (EncodePng), whole or not at all
// (WriteFileReplacing, whose errors it throws, after those of the encoders).
void SavePicture(const TBitmap& bitmap, const std::string& path, TPictureFileType type);
