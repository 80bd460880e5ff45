// Palettes: the 20-entry default palette and the fixed 256-entry halftone palette, and the
// nearest-colour rule that turns a colour into a palette index.
#pragma once

#include "TColor.h"

#include <array>
#include <cstdint>
#include <span>

struct TPaletteEntry {
    std::uint8_t peRed;
    std::uint8_t peGreen;
    std::uint8_t peBlue;

    friend constexpr bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

using TPalette = std::array<TPaletteEntry, 256>;

// A palette entry as a colour.
constexpr TColor ToColor(const TPaletteEntry& entry) { return RGB(entry.peRed, entry.peGreen, entry.peBlue); }

// The stock 20-entry default palette: the 16 standard colours and four more.
inline constexpr std::array<TPaletteEntry, 20> DEFAULT_PALETTE = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},   {0, 128, 128},
    {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
    {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

// The halftone palette every change to 8 bits receives. It is this program's own, fixed:
//   0-9      DEFAULT_PALETTE 0-9
//   10-225   the 6x6x6 cube of levels 0, 51, 102, 153, 204, 255: entry 10 + 36r + 6g + b for
//            level indexes r, g, b
//   226-245  the greys 10, 20, 31, 41, 61, 71, ..., 245: the four between each pair of cube
//            levels (round(51k/5) for k = 1..24, skipping the cube's own 51, 102, 153, 204)
//   246-255  DEFAULT_PALETTE 10-19
// Several colours appear twice (black as 0 and 10, for one); the nearest-colour rule then
// picks the lower index.
constexpr TPalette MakeHalftonePalette()
{
    TPalette palette{};
    int n = 0;
    for (int i = 0; i < 10; ++i)
        palette[n++] = DEFAULT_PALETTE[i];
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[n++] = {static_cast<std::uint8_t>(51 * r), static_cast<std::uint8_t>(51 * g),
                                static_cast<std::uint8_t>(51 * b)};
    for (int k = 1; k < 25; ++k) {
        if (k % 5 == 0)
            continue;
        const auto grey = static_cast<std::uint8_t>((51 * k + 2) / 5);  // 51k/5 rounded to nearest
        palette[n++] = {grey, grey, grey};
    }
    for (int i = 10; i < 20; ++i)
        palette[n++] = DEFAULT_PALETTE[i];
    return palette;
}

inline constexpr TPalette kHalftonePalette = MakeHalftonePalette();

// A fresh copy of the halftone palette.
inline TPalette CreateHalftonePalette() { return kHalftonePalette; }

// The index of the entry nearest to (red, green, blue) among `entries` (at least one): the
// least squared distance over the three channels with equal weights, the lowest index on a tie.
// The exhaustive search, and the rule every faster form must match exactly.
std::uint8_t NearestEntryIndex(std::span<const TPaletteEntry> entries, std::uint8_t red, std::uint8_t green,
                               std::uint8_t blue);

// NearestEntryIndex over the 256 entries of `palette`.
inline std::uint8_t NearestPaletteIndex(const TPalette& palette, std::uint8_t red, std::uint8_t green,
                                        std::uint8_t blue)
{
    return NearestEntryIndex(palette, red, green, blue);
}
