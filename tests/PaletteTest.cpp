/*
 * Checks the 256 entries of the halftone palette one by one, then the search for the entry nearest
 * a colour. The search runs over kHalftonePalette and over a small palette made up on the spot,
 * and both are held to one rule: the least squared distance wins, and the lowest index wins a tie.
 * The indexes expected of the search follow from the layout the first test pins down.
 */
#include "Palette.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(HalftonePalette, HasTheDocumentedLayout)
{
    const TPalette palette = CreateHalftonePalette();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(palette[i], DEFAULT_PALETTE[i]) << "entry " << i;
    const int levels[] = {0, 51, 102, 153, 204, 255};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                const TPaletteEntry expected{std::uint8_t(levels[r]), std::uint8_t(levels[g]), std::uint8_t(levels[b])};
                // Red steps slowest and blue fastest: blue is 10 + 5 = 15, red 10 + 36 * 5 = 190,
                // and white 10 + 180 + 30 + 5 = 225, the cube's last entry.
                EXPECT_EQ(palette[10 + 36 * r + 6 * g + b], expected) << r << g << b;
            }
    // The greys pass over 51, 102, 153 and 204, which the cube already holds where r = g = b.
    const int greys[] = {10, 20, 31, 41, 61, 71, 82, 92, 112, 122, 133, 143, 163, 173, 184, 194, 214, 224, 235, 245};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(palette[226 + i],
                  (TPaletteEntry{std::uint8_t(greys[i]), std::uint8_t(greys[i]), std::uint8_t(greys[i])}));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(palette[246 + i], DEFAULT_PALETTE[10 + i]) << "entry " << 246 + i;
}

TEST(DefaultPalette, HoldsTheStockColorsInOrder)
{
    EXPECT_EQ(DEFAULT_PALETTE[0], (TPaletteEntry{0, 0, 0}));
    EXPECT_EQ(DEFAULT_PALETTE[8], (TPaletteEntry{192, 220, 192}));
    EXPECT_EQ(DEFAULT_PALETTE[9], (TPaletteEntry{166, 202, 240}));
    EXPECT_EQ(DEFAULT_PALETTE[10], (TPaletteEntry{255, 251, 240}));
    EXPECT_EQ(DEFAULT_PALETTE[11], (TPaletteEntry{160, 160, 164}));
    EXPECT_EQ(DEFAULT_PALETTE[16], (TPaletteEntry{0, 0, 255}));
    EXPECT_EQ(DEFAULT_PALETTE[19], (TPaletteEntry{255, 255, 255}));
}

struct NearestCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::uint8_t r, g, b;
    int expected;
};

class HalftoneNearest : public testing::TestWithParam<NearestCase> {};

TEST_P(HalftoneNearest, PicksTheLeastSquaredDistanceAndTheLowestIndexOnATie)
{
    const NearestCase& c = GetParam();
    EXPECT_EQ(NearestPaletteIndex(kHalftonePalette, c.r, c.g, c.b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colors, HalftoneNearest,
    testing::Values(
        // Colours the palette holds twice go to the lower index.
        NearestCase{"blackIsZeroNotTen", 0, 0, 0, 0}, NearestCase{"whiteIsTheCubesNotTheDefaults", 255, 255, 255, 225},
        NearestCase{"blueIsTheCubesNotTheDefaults", 0, 0, 255, 15}, NearestCase{"redIsTheCubes", 255, 0, 0, 190},
        NearestCase{"maroonIsTheDefaults", 128, 0, 0, 1}, NearestCase{"greyIsTheDefaults", 128, 128, 128, 248},
        NearestCase{"nearGreyTwenty", 25, 25, 25, 227},
        // The stored picture's corners: grey 245 (98 away) beats (255, 251, 240) (107 away).
        NearestCase{"pictureCorner", 254, 246, 249, 245},
        // (15, 15, 15) is 75 from grey 10 (226) and from grey 20 (227).
        NearestCase{"tieBetweenGreysTakesTheLowerIndex", 15, 15, 15, 226}),
    [](const auto& info) { return info.param.name; });

TEST(NearestPaletteIndex, TieGoesToTheLowestIndexInAnyPalette)
{
    TPalette palette{};
    // The filling must come first, or it would wipe out the three entries below. Black is 120000
    // from it and 100 from each of them.
    palette.fill({200, 200, 200});
    palette[7] = {10, 0, 0};
    palette[3] = {0, 10, 0};  // as far from black as entry 7
    palette[9] = {0, 0, 10};
    EXPECT_EQ(NearestPaletteIndex(palette, 0, 0, 0), 3);
    EXPECT_EQ(NearestPaletteIndex(palette, 200, 200, 200), 0);
    EXPECT_EQ(NearestPaletteIndex(palette, 0, 0, 9), 9);
}

}  // namespace
