// What a change from 24 to 8 bits did, measured, against a plain count over the pictures'
// colours; and the bitmap's word before a change of format.
#include "ConversionFigures.h"

#include "Exceptions.h"
#include "PixelHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The figures worked out the plain way: colours read one by one through PixelColor, distances in
// floating point, sets and maps for the counts.
struct Expected {
    std::vector<double> errors;
    long long changed = 0;
    std::size_t colorsBefore = 0, colorsAfter = 0;
    double mean = 0, largest = -1;
    int largestX = -1, largestY = -1;
    std::map<int, long long> uses;
};

Expected Independently(const TBitmap& before, const TBitmap& after)
{
    Expected e;
    std::set<TColor> colorsBefore, colorsAfter;
    double sum = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            const TColor b = before.PixelColor(x, y), a = after.PixelColor(x, y);
            const double d = std::hypot(double(GetRValue(b)) - GetRValue(a), double(GetGValue(b)) - GetGValue(a),
                                        double(GetBValue(b)) - GetBValue(a));
            e.errors.push_back(d);
            e.changed += b != a;
            colorsBefore.insert(b);
            colorsAfter.insert(a);
            sum += d;
            if (d > e.largest) {
                e.largest = d;
                e.largestX = x;
                e.largestY = y;
            }
            ++e.uses[after.ScanLine(y)[x]];
        }
    e.colorsBefore = colorsBefore.size();
    e.colorsAfter = colorsAfter.size();
    e.mean = e.errors.empty() ? 0 : sum / static_cast<double>(e.errors.size());
    if (e.errors.empty())
        e.largest = 0;
    return e;
}

void ExpectFigures(const TConversionFigures& f, const TBitmap& before, const TBitmap& after)
{
    const Expected e = Independently(before, after);
    ASSERT_EQ(f.width, before.Width());
    ASSERT_EQ(f.height, before.Height());
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            ASSERT_NEAR(f.ErrorAt(x, y), e.errors[static_cast<std::size_t>(y * f.width + x)], 1e-9) << x << "," << y;
    EXPECT_EQ(f.changed, e.changed);
    EXPECT_EQ(f.colorsBefore, static_cast<int>(e.colorsBefore));
    EXPECT_EQ(f.colorsAfter, static_cast<int>(e.colorsAfter));
    EXPECT_NEAR(f.meanError, e.mean, 1e-9);
    EXPECT_NEAR(f.largestError, e.largest, 1e-9);
    EXPECT_EQ(f.largestX, e.largestX);
    EXPECT_EQ(f.largestY, e.largestY);
    for (int i = 0; i < 256; ++i) {
        const auto found = e.uses.find(i);
        EXPECT_EQ(f.uses[static_cast<std::size_t>(i)], found == e.uses.end() ? 0 : found->second) << "entry " << i;
    }
}

TBitmap Converted(TBitmap bitmap)
{
    bitmap.SetPixelFormat(pf8bit);
    return bitmap;
}

TEST(ConversionFigures, AgreeWithAPlainCountOnPicturesOfEveryKind)
{
    const struct {
        const char* name;
        TBitmap before;
    } cases[] = {
        {"the stored portrait", StoredPicture()},
        // Odd widths pad the rows; the spread gives many colours, far apart.
        {"13 x 7 of spread colours",
         Picture24(13, 7, [](int x, int y) { return TColor((x * 0x9E3779 + y * 0x7F4A7C) & 0xFFFFFF); })},
        {"palette colours only", Picture24(17, 3, [](int x, int y) { return Halftone((x * 15 + y) % 256); })},
        {"one pixel", Picture24(1, 1, [](int, int) { return RGB(1, 2, 3); })},
        {"a grey ramp", Picture24(256, 1, [](int x, int) { return RGB(x, x, x); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TBitmap after = Converted(c.before);
        ExpectFigures(MeasureConversion(c.before.Pixels(), after.Pixels(), after.Palette()), c.before, after);
    }
}

TEST(ConversionFigures, NamedCases)
{
    // Palette colours go through unchanged.
    const TBitmap exact = Picture24(3, 2, [](int x, int y) { return Halftone(10 + x + 3 * y); });
    const TConversionFigures none = MeasureConversion(exact.Pixels(), Converted(exact).Pixels(), kHalftonePalette);
    EXPECT_EQ(none.changed, 0);
    EXPECT_EQ(none.largestError, 0);
    EXPECT_EQ(none.largestX, 0);  // the first pixel among equals
    EXPECT_EQ(none.largestY, 0);
    EXPECT_EQ(none.colorsBefore, 6);
    EXPECT_EQ(none.colorsAfter, 6);

    // Pixels written by hand after the conversion: a white pixel given black, the worst there is.
    const TBitmap white = Picture24(4, 3, [](int, int) { return RGB(255, 255, 255); });
    TBitmap after = Converted(white);
    after.ScanLine(2)[1] = 0;
    after.ScanLine(1)[3] = 0;
    after.ScanLine(2)[3] = 10;  // black again, through the cube's entry: one colour, two entries
    const TConversionFigures worst = MeasureConversion(white.Pixels(), after.Pixels(), kHalftonePalette);
    EXPECT_DOUBLE_EQ(worst.largestError, kLargestPossibleError);
    EXPECT_EQ(worst.largestX, 3);  // row 1 comes before row 2
    EXPECT_EQ(worst.largestY, 1);
    EXPECT_EQ(worst.changed, 3);
    EXPECT_EQ(worst.colorsAfter, 2);
    EXPECT_EQ(worst.uses[0], 2);
    EXPECT_EQ(worst.uses[10], 1);
    EXPECT_EQ(worst.uses[225], 9);  // the cube's white comes before the default palette's

    const TBitmap empty;
    const TConversionFigures nothing =
        MeasureConversion(empty.Pixels(), TBitmap(0, 0, pf8bit).Pixels(), kHalftonePalette);
    EXPECT_EQ(nothing.meanError, 0);
    EXPECT_EQ(nothing.largestX, -1);

    EXPECT_THROW(MeasureConversion(white.Pixels(), white.Pixels(), kHalftonePalette), EInvalidGraphicOperation);
    EXPECT_THROW(MeasureConversion(white.Pixels(), Converted(exact).Pixels(), kHalftonePalette),
                 EInvalidGraphicOperation);
    EXPECT_THROW(worst.ErrorAt(4, 0), EInvalidGraphicOperation);
}

TEST(FormatChanging, IsToldBeforeEachChangeWithThePixelsAsTheyWere)
{
    TBitmap bitmap = StoredPicture();
    std::vector<std::pair<TPixelFormat, TPixelFormat>> told;  // from, to
    std::vector<std::uint8_t> seen;
    bitmap.OnFormatChanging.Set([&](const TBitmap& before, TPixelFormat to) {
        told.emplace_back(before.PixelFormat(), to);
        seen = StorageOf(before);
    });
    const std::vector<std::uint8_t> at24 = StorageOf(bitmap);
    bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(seen, at24);
    bitmap.SetPixelFormat(pf8bit);  // the format it has: no change, no word
    const std::vector<std::uint8_t> at8 = StorageOf(bitmap);
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(seen, at8);
    const std::vector<std::pair<TPixelFormat, TPixelFormat>> expected = {{pf24bit, pf8bit}, {pf8bit, pf24bit}};
    EXPECT_EQ(told, expected);
    // A copy does not take the listener.
    TBitmap copy = bitmap;
    copy.SetPixelFormat(pf8bit);
    EXPECT_EQ(told.size(), 2u);
}

}  // namespace
