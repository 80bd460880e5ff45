// The table matching of the halftone palette and the exhaustive matching of any other palette,
// each held to NearestPaletteIndex, the rule itself.
#include "PixelHelpers.h"
#include "platform/base/Resources.h"
#include "platform/graphics/BmpReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {

int Nearest(const TPalette& palette, TColor c)
{
    return NearestPaletteIndex(palette, GetRValue(c), GetGValue(c), GetBValue(c));
}

TEST(HalftoneTable, GivesTheExhaustiveSearchsAnswerForEveryColour)
{
    // 16.7 million exhaustive searches: about 9 s of one core, so the red values are shared out.
    std::atomic<int> nextRed = 0;
    std::atomic<long> wrong = 0;
    std::atomic<TColor> firstWrong = clBlack;
    auto check = [&] {
        for (int r; (r = nextRed++) < 256;)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b)
                    if (NearestHalftoneIndex(r, g, b) != NearestPaletteIndex(kHalftonePalette, r, g, b) && wrong++ == 0)
                        firstWrong = RGB(r, g, b);
    };
    std::vector<std::jthread> workers(std::max(1u, std::thread::hardware_concurrency()));
    for (auto& worker : workers)
        worker = std::jthread(check);
    workers.clear();
    const TColor c = firstWrong;
    EXPECT_EQ(wrong, 0) << "first wrong colour (" << int(GetRValue(c)) << "," << int(GetGValue(c)) << ","
                        << int(GetBValue(c)) << ")";
}

// Random colours in runs of one to four pixels, so that a repeat and a change both follow
// every kind of pixel.
TBitmap RandomPicture(int width, int height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    TColor colour = clBlack;
    return Picture24(width, height, [&](int, int) {
        if (random() % 4 == 0 || colour == clBlack)
            colour = static_cast<TColor>(random() & 0xFFFFFF);
        return colour;
    });
}

TEST(HalftoneTable, AChangeTo8BitsMatchesEveryPixelAsTheExhaustiveSearchDoes)
{
    const TBitmap stored = ReadBmp(FindResource("portrait.bmp"));
    for (const TBitmap& original : {stored, RandomPicture(1021, 203, 6)}) {
        TBitmap bitmap = original;
        bitmap.SetPixelFormat(pf8bit);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(y)[x], Nearest(kHalftonePalette, ColorAt(original, x, y))) << x << "," << y;
    }
}

TEST(HalftoneTable, TheCanvasAt8BitsMatchesEveryColourAsTheExhaustiveSearchDoes)
{
    const TBitmap stored = ReadBmp(FindResource("portrait.bmp"));
    for (const TBitmap& original : {stored, RandomPicture(1021, 203, 7)}) {
        TBitmap bitmap(original.Width(), original.Height(), pf8bit);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.Canvas().SetPixel(x, y, ColorAt(original, x, y));
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(y)[x], Nearest(kHalftonePalette, ColorAt(original, x, y))) << x << "," << y;
    }
}

// A palette of 256 random colours, with a few repeated so that ties occur.
TPalette RandomPalette(std::uint32_t seed)
{
    std::mt19937 random(seed);
    TPalette palette;
    for (TPaletteEntry& e : palette)
        e = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
    for (int i = 0; i < 16; ++i)
        palette[random() % 256] = palette[random() % 256];
    return palette;
}

TEST(OtherPalette, TheCanvasMatchesToItByTheExhaustiveSearch)
{
    const TPalette palette = RandomPalette(8);
    const TBitmap original = RandomPicture(331, 97, 9);
    TBitmap bitmap(original.Width(), original.Height(), pf8bit);
    bitmap.Canvas().SetPixel(0, 0, ColorAt(original, 0, 0));  // remembered against the halftone palette
    bitmap.SetPalette(palette);
    EXPECT_EQ(bitmap.Palette(), palette);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Canvas().SetPixel(x, y, ColorAt(original, x, y));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            ASSERT_EQ(bitmap.ScanLine(y)[x], Nearest(palette, ColorAt(original, x, y))) << x << "," << y;

    // Back to the halftone palette, the same colour is matched again.
    bitmap.SetPalette(kHalftonePalette);
    bitmap.Canvas().SetPixel(0, 0, ColorAt(original, 0, 0));
    EXPECT_EQ(bitmap.ScanLine(0)[0], Nearest(kHalftonePalette, ColorAt(original, 0, 0)));
}

TEST(OtherPalette, KeepsTheIndexesAndGivesTheirColoursAt24Bits)
{
    // Every width from 1 to 9 ends its rows on another byte of a 4-pixel group and of the
    // padding; a store running past a row would show in the next one or in the padding.
    const TPalette palette = RandomPalette(10);
    for (int width = 1; width <= 9; ++width) {
        int changes = 0;
        TBitmap bitmap(width, 3, pf8bit);
        bitmap.OnChange.Set([&changes] { ++changes; });
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>(37 * y + 101 * x + width);
        const auto indexes = StorageOf(bitmap);
        bitmap.SetPalette(palette);
        EXPECT_EQ(StorageOf(bitmap), indexes);
        EXPECT_EQ(changes, 1);

        bitmap.SetPixelFormat(pf24bit);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                const TPaletteEntry& e = palette[static_cast<std::uint8_t>(37 * y + 101 * x + width)];
                ASSERT_EQ(ColorAt(bitmap, x, y), RGB(e.peRed, e.peGreen, e.peBlue)) << width << ": " << x << "," << y;
            }
            for (std::size_t i = 3 * width; i < bitmap.Stride(); ++i)
                ASSERT_EQ(bitmap.ScanLine(y)[i], 0) << "padding of row " << y << ", width " << width;
        }
        // A fresh change to 8 bits brings the halftone palette back.
        bitmap.SetPixelFormat(pf8bit);
        EXPECT_EQ(bitmap.Palette(), kHalftonePalette);
    }
}

}  // namespace
