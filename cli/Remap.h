// The parts of the remap command: the palette asked for, each picture matched to it, where the
// outputs go, and what a remap changed.
#pragma once

#include "IndexedPictureFile.h"
#include "Palette.h"
#include "PaletteMatcher.h"
#include "TBitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TWorkerPool;

// A palette to remap to: its entries in order and count, and whether they are the halftone
// palette, whose tables are made at build time.
struct TRemapPalette {
    std::vector<TPaletteEntry> entries;
    bool halftone = false;
};

// The palette `argument` names: "halftone", a file whose name ends in ".gpl" (in any case) as a
// GIMP palette, any other file as a picture with a colour table (indexed PNG, BMP of 8 bits or
// fewer, GIF). Throws what ReadGimpPalette and ReadColorTable throw, and EInvalidGraphic for a
// colour table of more than 256 entries.
TRemapPalette LoadRemapPalette(const std::string& argument);

// Matches pictures to one palette: each pixel becomes the index of the entry at the least
// squared distance over red, green and blue, the lowest index on a tie.
class TRemapper {
public:
    // Prepares the palette's tables on `pool` (none for the halftone palette). Throws
    // EOutOfResources when their storage cannot be had.
    TRemapper(TRemapPalette palette, TWorkerPool& pool);

    const std::vector<TPaletteEntry>& Entries() const { return palette_.entries; }

    // `picture` (24 bits) as 8-bit indexes into Entries(), matched on the pool. Throws
    // EOutOfResources when the new picture's storage cannot be had.
    TBitmap Remap(const TBitmap& picture) const;

private:
    TRemapPalette palette_;
    std::optional<TPaletteMatcher> matcher_;
    TWorkerPool& pool_;
};

// What a remap did to a picture: the pixels whose colour changed, the distinct colours before
// and after, and the distance between each pixel's colour and its entry's (the square root of
// the squared distance over red, green and blue), on average and at most.
struct TRemapStats {
    std::int64_t pixels = 0;
    std::int64_t changed = 0;
    int colorsBefore = 0;
    int colorsAfter = 0;
    double meanError = 0;
    double largestError = 0;
};

// The figures for `before` (24 bits) and `after` (8 bits, indexes into `entries`), of one size.
TRemapStats MeasureRemap(TPixelView before, TPixelView after, std::span<const TPaletteEntry> entries);

// The output of `input` in the folder `folder`: the input's file name without its suffix (a
// leading dot is no suffix), then ".png" or ".bmp".
std::string OutputInFolder(const std::string& input, const std::string& folder, TPictureFileType type);
