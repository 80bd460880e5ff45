// Reading the pictures a user opens: any file Qt's image readers take, BMP through our own
// reader, and plain PNGs and upright JPEGs by libpng and libjpeg straight into the bitmap, as a
// 24-bit TBitmap; and the colour table of an indexed picture, as a palette.
#pragma once

#include "Palette.h"
#include "TBitmap.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The largest picture read: 2^27 pixels (134 megapixels: a 50-megapixel photograph fits, a
// 100,000 x 100,000 picture does not) and at most 65,535 pixels a side. The decoder may hold
// its own copy of at most kMaxDecodedMegabytes while the 24-bit picture (3 bytes a pixel) is
// made from it. Both are checked from the file's header, before any pixel storage is asked for.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;
inline constexpr int kMaxPictureSide = 65535;
inline constexpr int kMaxDecodedMegabytes = 1024;
// Files larger than this are refused before they are read into memory.
inline constexpr std::int64_t kMaxPictureFileBytes = std::int64_t{1} << 30;

// Reads the picture in the file `path` into a 24-bit bitmap of its size: PNG (8 or 16 bits a
// channel, grey, indexed, with alpha), JPEG (its Exif orientation applied), BMP, GIF (the first
// frame), and WebP and TIFF when Qt's image-format plugins are installed. Channels of 16 bits
// are rounded to 8, grey spread to red, green and blue, a palette expanded, and alpha flattened
// over white: each channel round((c*a + 255*(255-a)) / 255). Colour profiles are not applied.
// Needs no QGuiApplication and no platform plugin.
// Throws EFOpenError when the file cannot be read (missing, a folder, no permission) and
// EInvalidGraphic when its bytes are not a picture it reads (empty, cut short, damaged, of
// another kind, too large) and EOutOfResources when its storage cannot be had; the message
// names the file and the reason in Traditional Chinese.
TBitmap ReadPicture(const std::string& path);

// The largest picture a read accepts; the defaults are the limits above. A fuzz run lowers them
// so that every input stays quick.
struct TPictureLimits {
    std::int64_t pixels = kMaxPicturePixels;
    int side = kMaxPictureSide;
    int decodedMegabytes = kMaxDecodedMegabytes;
};

// ReadPicture on bytes already in memory; `name` is the file named in its messages. Throws
// EInvalidGraphic as ReadPicture does.
TBitmap DecodePicture(std::span<const std::uint8_t> bytes, const std::string& name, const TPictureLimits& limits = {});

// The colour table of the indexed picture in `path`, its entries in order, every one of them
// (an entry may repeat; unused entries are kept): the PLTE of an indexed PNG, the colour table
// of a BMP of 1, 4 or 8 bits a pixel, the global colour table of a GIF (or its first image's
// own when it has none). Throws EFOpenError as ReadPicture does, and EInvalidGraphic, naming the
// file, for a picture without a colour table, a damaged one or a file of another kind.
std::vector<TPaletteEntry> ReadColorTable(const std::string& path);

// ReadColorTable on bytes already in memory; `name` is the file named in its messages.
std::vector<TPaletteEntry> DecodeColorTable(std::span<const std::uint8_t> bytes, const std::string& name);

// From now on, the remarks Qt's image readers make on standard error ("libpng warning: iCCP:
// known incorrect sRGB profile", a JPEG's "Premature end of JPEG file") are dropped; every other
// message of the process goes where it went before. The errors reading throws say what went
// wrong; a command line that prints only errors calls this once, before reading. One line stays:
// libpng itself writes "libpng error: ..." for a damaged PNG, past Qt. Safe to call more than
// once, from any thread.
void QuietPictureDecoders();
