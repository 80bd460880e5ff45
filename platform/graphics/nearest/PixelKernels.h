// Inside the nearest-colour engine: the row kernels behind PixelConversion.h, listed so that the
// tests can hold every one of them to the rule. Code outside the engine uses PixelConversion.h.
#pragma once

#include "PixelConversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The ways of converting rows that this processor can run, the one the conversions use first.
// A match converts one row; an expansion a run of `rows` rows, each `fromStride` and `toStride`
// bytes after the one before, so that it sets its tables up once for them all. Neither writes
// past a row's pixels.
using TMatchRow = void (*)(const std::uint8_t* from, std::uint8_t* to, int width);
using TExpandRow = void (*)(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride,
                            int width, int rows, const TColorTables& colors);
template <class Row> struct TRowKernel {
    const char* name;
    Row row;
};
std::vector<TRowKernel<TMatchRow>> MatchRowKernels();
std::vector<TRowKernel<TExpandRow>> ExpandRowKernels();
