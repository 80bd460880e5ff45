// TPaletteMatcher: the nearest entry of any palette of 1 to 256 colours, for every colour in two
// table reads, with tables made at run time in a few milliseconds.
//
// The tables have the halftone tables' shape (HalftoneTable.h): the colour cube cut into
// 64 x 64 x 64 cells of 4 x 4 x 4 colours, each cell naming a block of its 64 answers, a cell
// with one answer for all its colours sharing that answer's block. They are made by cutting the
// cube in eight again and again, each part keeping only the entries that distance bounds leave
// as possibly nearest to one of its colours: a part left with one entry is decided without any
// search; a cell left with several has its 64 answers searched among those few.
//
// Memory: 1 MB of cells and 64 bytes for each entry and each cell of several answers (about
// 5 MB in all for 256 random colours, at most 18 MB, as for 256 greys).
#pragma once

#include "HalftoneTable.h"
#include "Palette.h"
#include "PixelKernels.h"
#include "PixelView.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TWorkerPool;

class TPaletteMatcher {
public:
    // Tables for `entries`, in their order (a colour may repeat; its first index is the one
    // found). Throws EInvalidOperation for no entries or more than 256, and EOutOfResources
    // when the tables' storage cannot be had.
    explicit TPaletteMatcher(std::span<const TPaletteEntry> entries);
    // The same, the work shared out over `pool`.
    TPaletteMatcher(std::span<const TPaletteEntry> entries, TWorkerPool& pool);

    // The number of entries.
    int Size() const { return size_; }

    // Exactly NearestEntryIndex(entries, red, green, blue).
    std::uint8_t Nearest(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const
    {
        const std::uint32_t position = HalftonePosition(red, green, blue);
        return blocks_[cells_[position >> 6] + (position & 63)];
    }

    // 24-bit pixels (blue, green, red) to the index of each one's nearest entry, into `to` of
    // the same size at 8 bits, padding written as zeros; shared out over `pool` in bands of
    // rows as MatchToHalftone does.
    void Match(TPixelView from, TMutablePixelView to, TWorkerPool& pool) const;

    // How many of the 262,144 cells have more than one answer: a measure of the palette's
    // difficulty, for the benchmark.
    int MixedCells() const { return mixedCells_; }

    // The ways of matching a row this processor can run, the one Match uses first; for the
    // tests. None reads or writes past the row's pixels.
    using TRow = void (*)(const TPaletteMatcher& matcher, const std::uint8_t* from, std::uint8_t* to, int width);
    static std::vector<TRowKernel<TRow>> RowKernels();

    // The ways of searching a cell's colours among its candidates this processor can run, the
    // one the constructors use first, and tables made with search `search` of them; for the
    // tests. Throws std::out_of_range for a search not in the list.
    static std::vector<const char*> CellSearchNames();
    static TPaletteMatcher WithCellSearch(std::span<const TPaletteEntry> entries, int search);

private:
    friend struct TPaletteMatcherRows;
    TPaletteMatcher(std::span<const TPaletteEntry> entries, TWorkerPool* pool, int search);

    int size_;
    int mixedCells_ = 0;
    std::unique_ptr<std::uint32_t[]> cells_;  // per cell, where its block starts in blocks_
    std::unique_ptr<std::uint8_t[]> blocks_;  // the answers, 64 per block
};
