// Palettes chosen to be hard for a nearest-colour search's distance bounds, shared by the
// engine's tests and the remap command's: the same entries in both, each made from a fixed seed.
#pragma once

#include "Palette.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using TEntries = std::vector<TPaletteEntry>;

inline TPaletteEntry Entry(int r, int g, int b)
{
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

inline TEntries RandomPalette(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    TEntries entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries.push_back(Entry(static_cast<int>(random() & 255), static_cast<int>(random() & 255),
                                static_cast<int>(random() & 255)));
    return entries;
}

inline TEntries Greys()
{
    TEntries entries;
    for (int i = 0; i < 256; ++i)
        entries.push_back(Entry(i, i, i));
    return entries;
}

// Eight tight clusters: far from them, many entries are nearly equally far.
inline TEntries Clustered()
{
    std::mt19937 random(11);
    TEntries entries;
    for (int cluster = 0; cluster < 8; ++cluster) {
        const int r = 20 + static_cast<int>(random() % 216), g = 20 + static_cast<int>(random() % 216),
                  b = 20 + static_cast<int>(random() % 216);
        for (int i = 0; i < 32; ++i)
            entries.push_back(Entry(r + static_cast<int>(random() % 9) - 4, g + static_cast<int>(random() % 9) - 4,
                                    b + static_cast<int>(random() % 9) - 4));
    }
    return entries;
}

// The cube of levels 0, 50, ..., 250, whose even spacing puts exact ties on every boundary,
// with 40 of its colours repeated, all shuffled so that a repeat comes before its first
// occurrence as often as after.
inline TEntries RepeatsAndTies()
{
    TEntries entries;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                entries.push_back(Entry(50 * r, 50 * g, 50 * b));
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i)
        entries.push_back(entries[random() % 216]);
    std::shuffle(entries.begin(), entries.end(), random);
    return entries;
}
