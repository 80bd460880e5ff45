// What a change from 24 to 8 bits did to a picture, pixel by pixel and in figures: the error of
// each pixel, how many changed, the colours before and after, and how much each palette entry
// was used.
#pragma once

#include "Palette.h"
#include "PixelView.h"

#include <array>
#include <cstdint>
#include <vector>

// The largest error there can be: the distance from black to white, sqrt(3 * 255^2).
inline constexpr double kLargestPossibleError = 441.6729559300637;

struct TConversionFigures {
    int width = 0;
    int height = 0;
    // Per pixel, row by row from the top, the squared RGB distance between its colour before and
    // its palette entry's colour after (0 to 195075); the error is its square root.
    std::vector<std::uint32_t> squaredErrors;
    // Pixels whose colour after is not their colour before.
    std::int64_t changed = 0;
    // Distinct 24-bit colours among the pixels before, and among their colours after.
    int colorsBefore = 0;
    int colorsAfter = 0;
    // The mean of the errors over all pixels (0 for an empty picture), and the largest error and
    // its pixel: the first in reading order (the top row first, left to right) where there are
    // several; (-1, -1) for an empty picture.
    double meanError = 0;
    double largestError = 0;
    int largestX = -1;
    int largestY = -1;
    // How many pixels took each palette entry.
    std::array<std::int64_t, 256> uses{};

    double ErrorAt(int x, int y) const;
};

// The figures of a change from `before` (24 bits) to `after` (8 bits, indexes into `palette`).
// Throws EInvalidGraphicOperation when the two are not of one size or not at those formats.
TConversionFigures MeasureConversion(TPixelView before, TPixelView after, const TPalette& palette);
