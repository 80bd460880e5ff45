// libpng and libjpeg decoding straight into a 24-bit bitmap, for the pictures they take with no
// help: no decoder's image in between, no copy and no second pass over the pixels. Each gives
// the pixels Qt's reader gives for the same file (8 bits a channel, no gamma, grey spread to red,
// green and blue, a palette expanded); every other picture is left to Qt's readers.
#pragma once

#include "PictureReader.h"
#include "TBitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// An 8-bit RGB or grey PNG, or an indexed one, with no transparency: its pixels, or nothing
// when the PNG is of another kind. Throws EInvalidGraphic, naming `name`, when its bytes are
// damaged or cut short or it is larger than `limits`, EOutOfResources when storage cannot be had.
std::optional<TBitmap> DecodePlainPng(std::span<const std::uint8_t> bytes, const std::string& name,
                                      const TPictureLimits& limits);

// A JPEG in grey, YCbCr or RGB whose Exif orientation (if any) is upright: its pixels, or
// nothing when it is of another kind (CMYK, or turned). Throws as DecodePlainPng does.
std::optional<TBitmap> DecodePlainJpeg(std::span<const std::uint8_t> bytes, const std::string& name,
                                       const TPictureLimits& limits);
