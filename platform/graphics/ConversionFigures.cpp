#include "ConversionFigures.h"

#include "Exceptions.h"

#include <cmath>
#include <string>

double TConversionFigures::ErrorAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw EInvalidGraphicOperation("Pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                       ") is outside the conversion's " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels");
    return std::sqrt(static_cast<double>(squaredErrors[static_cast<std::size_t>(y) * width + x]));
}

namespace {

// One bit per 24-bit colour: 2 MB, which counts the distinct colours of any picture exactly.
class TColorSet {
public:
    TColorSet() : bits_(std::size_t{1} << 24 >> 6) {}
    void Add(std::uint32_t rgb)
    {
        std::uint64_t& word = bits_[rgb >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (rgb & 63);
        count_ += (word & bit) == 0;
        word |= bit;
    }
    int Count() const { return count_; }

private:
    std::vector<std::uint64_t> bits_;
    int count_ = 0;
};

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
    TColorSet colorsBefore, colorsAfter;
    double sum = 0;
    std::uint32_t largest = 0;
    std::size_t at = 0;
    for (int y = 0; y < figures.height; ++y) {
        const std::uint8_t* from = before.Row(y);
        const std::uint8_t* to = after.Row(y);
        for (int x = 0; x < figures.width; ++x, ++at) {
            const int b = from[3 * x], g = from[3 * x + 1], r = from[3 * x + 2];
            const TPaletteEntry& entry = palette[to[x]];
            const int dr = r - entry.peRed, dg = g - entry.peGreen, db = b - entry.peBlue;
            const auto squared = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
            figures.squaredErrors[at] = squared;
            figures.changed += squared != 0;
            ++figures.uses[to[x]];
            colorsBefore.Add(static_cast<std::uint32_t>(r << 16 | g << 8 | b));
            colorsAfter.Add(static_cast<std::uint32_t>(entry.peRed << 16 | entry.peGreen << 8 | entry.peBlue));
            sum += std::sqrt(static_cast<double>(squared));
            if (at == 0 || squared > largest) {  // strictly larger: the first of equals stays
                largest = squared;
                figures.largestX = x;
                figures.largestY = y;
            }
        }
    }
    figures.colorsBefore = colorsBefore.Count();
    figures.colorsAfter = colorsAfter.Count();
    if (at > 0)
        figures.meanError = sum / static_cast<double>(at);
    figures.largestError = std::sqrt(static_cast<double>(largest));
    return figures;
}
