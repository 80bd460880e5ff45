/*
 * Walks two pictures of one size in step, looking each index of the second up in the palette to
 * get the pixel's squared error. That single pass fills the error list, the entry counts, the sum
 * and the largest error; the distinct colours are counted afterwards by sorting lists. ErrorAt
 * later reads a stored square back and takes its root.
 */
#include "ConversionFigures.h"

#include "Exceptions.h"

#include <algorithm>
#include <cmath>
#include <string>

double TConversionFigures::ErrorAt(int x, int y) const
{
    // The errors lie row after row without padding, so an x past the width would give a pixel of
    // the next row.
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw EInvalidGraphicOperation("Pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                       ") is outside the conversion's " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels");
    return std::sqrt(static_cast<double>(squaredErrors[static_cast<std::size_t>(y) * width + x]));
}

namespace {

// How many distinct values `values` holds; sorts it.
int CountDistinct(std::vector<std::uint32_t>& values)
{
    std::sort(values.begin(), values.end());
    // unique gathers the distinct values at the front and returns their end: 5, 5, 9 gives 2.
    return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}

}  // namespace

TConversionFigures MeasureConversion(TPixelView before, TPixelView after, const TPalette& palette)
{
    if (before.Format() != pf24bit || after.Format() != pf8bit)
        throw EInvalidGraphicOperation("A conversion is measured from 24 to 8 bits");
    if (before.Width() != after.Width() || before.Height() != after.Height())
        throw EInvalidGraphicOperation("The pictures before and after a conversion differ in size");
    TConversionFigures figures;
    figures.width = before.Width();
    figures.height = before.Height();
    figures.squaredErrors.resize(static_cast<std::size_t>(figures.width) * figures.height);
    // The colours before, counted by sorting a list of them: as much memory as the errors take,
    // where a set of all 2^24 colours would take 2 MB for any picture.
    std::vector<std::uint32_t> colorsBefore;
    colorsBefore.reserve(figures.squaredErrors.size());
    double sum = 0;
    std::uint32_t largest = 0;
    std::size_t at = 0;
    for (int y = 0; y < figures.height; ++y) {
        const std::uint8_t* from = before.Row(y);
        const std::uint8_t* to = after.Row(y);
        for (int x = 0; x < figures.width; ++x, ++at) {
            const std::uint8_t* pixel = from + 3 * static_cast<std::size_t>(x);
            const int b = pixel[0], g = pixel[1], r = pixel[2];
            const TPaletteEntry& entry = palette[to[x]];
            const int dr = r - entry.peRed, dg = g - entry.peGreen, db = b - entry.peBlue;
            const auto squared = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
            figures.squaredErrors[at] = squared;
            figures.changed += squared != 0;
            ++figures.uses[to[x]];
            colorsBefore.push_back(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
            // The roots are averaged, not the squares: squared errors 0 and 100 give a mean of 5,
            // not 7.07.
            sum += std::sqrt(static_cast<double>(squared));
            // The first pixel is taken even with an error of 0, so an unchanged picture reports
            // (0, 0) and only an empty one keeps (-1, -1).
            if (at == 0 || squared > largest) {  // strictly larger: the first of equals stays
                largest = squared;
                figures.largestX = x;
                figures.largestY = y;
            }
        }
    }
    figures.colorsBefore = CountDistinct(colorsBefore);
    // The colours after are those of the entries used, of which some palettes hold one twice.
    std::vector<std::uint32_t> colorsAfter;
    for (std::size_t i = 0; i < palette.size(); ++i)
        if (figures.uses[i] > 0)
            colorsAfter.push_back(static_cast<std::uint32_t>(ToColor(palette[i])));
    figures.colorsAfter = CountDistinct(colorsAfter);
    // Here `at` is the number of pixels; an empty picture skips the division by zero and keeps a
    // mean of 0.
    if (at > 0)
        figures.meanError = sum / static_cast<double>(at);
    figures.largestError = std::sqrt(static_cast<double>(largest));
    return figures;
}
