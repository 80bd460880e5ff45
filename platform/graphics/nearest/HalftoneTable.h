// The nearest halftone entry of any colour in two table reads.
//
// The colour cube is cut into 64 x 64 x 64 cells of 4 x 4 x 4 colours. A cell whose 64 colours
// all have the same nearest entry i refers to block i, which holds i 64 times; any other cell
// refers to a block of its own 64 answers (cells with the same answers share one). Both tables
// are written at build time by MakeHalftoneTable from the exhaustive rule in Palette.h, so every
// answer is exactly NearestPaletteIndex's for kHalftonePalette.
//
// TPaletteMatcher (PaletteMatcher.h) makes tables of the same shape, read through the same
// HalftonePosition, at run time for any other palette.
#pragma once

#include <array>
#include <cstdint>

// Where a colour's bits go in its table position: the top six bits of each channel name the
// cell (red, green, blue from the most significant end), the low two the colour in the cell.
// One placement table per channel turns the position into three reads and two additions.
constexpr std::array<std::uint32_t, 256> MakeHalftonePlacement(int cellShift, int colorShift)
{
    std::array<std::uint32_t, 256> placement{};
    for (std::uint32_t v = 0; v < 256; ++v)
        placement[v] = (v >> 2) << (6 + cellShift) | (v & 3) << colorShift;
    return placement;
}
inline constexpr std::array<std::uint32_t, 256> kHalftoneRedPlace = MakeHalftonePlacement(12, 4);
inline constexpr std::array<std::uint32_t, 256> kHalftoneGreenPlace = MakeHalftonePlacement(6, 2);
inline constexpr std::array<std::uint32_t, 256> kHalftoneBluePlace = MakeHalftonePlacement(0, 0);

inline constexpr int kHalftoneCellCount = 1 << 18;

// Generated at build time.
extern const std::uint16_t kHalftoneCells[kHalftoneCellCount];
extern const std::uint8_t kHalftoneBlocks[][64];
extern const int kHalftoneBlockCount;

constexpr std::uint32_t HalftonePosition(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return kHalftoneRedPlace[red] + kHalftoneGreenPlace[green] + kHalftoneBluePlace[blue];
}

// NearestPaletteIndex(kHalftonePalette, red, green, blue), by table.
inline std::uint8_t NearestHalftoneIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const std::uint32_t position = HalftonePosition(red, green, blue);
    return kHalftoneBlocks[kHalftoneCells[position >> 6]][position & 63];
}
