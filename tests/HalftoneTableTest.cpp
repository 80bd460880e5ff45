// The table matching of the halftone palette, held to NearestPaletteIndex, the rule itself.
#include "HalftoneTable.h"

#include "PixelHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {

TEST(HalftoneTable, GivesTheExhaustiveSearchsAnswerForEveryColour)
{
    // 16.7 million exhaustive searches, so the red values are shared out among the cores.
    std::atomic<int> nextRed = 0;
    std::atomic<long> wrong = 0;
    std::atomic<TColor> firstWrong = clBlack;
    // Each worker draws the next red value until it draws 256, so no red is searched twice. The
    // counter's old value is 0 for one mismatch alone, so a single thread writes firstWrong.
    auto check = [&] {
        for (int r; (r = nextRed++) < 256;)
            for (int g = 0; g < 256; ++g)
                for (int b = 0; b < 256; ++b)
                    if (NearestHalftoneIndex(r, g, b) != NearestPaletteIndex(kHalftonePalette, r, g, b) && wrong++ == 0)
                        firstWrong = RGB(r, g, b);
    };
    // hardware_concurrency may return 0 when the count is unknown; at least one worker must run.
    std::vector<std::jthread> workers(std::max(1u, std::thread::hardware_concurrency()));
    for (auto& worker : workers)
        worker = std::jthread(check);
    // Destroying a jthread joins it, so the results are read only after all workers have finished.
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
    TColor color = clBlack;
    return Picture24(width, height, [&](int, int) {
        // Starting from black forces a draw at the first pixel. The mask keeps the 24 colour bits
        // and leaves the top byte zero.
        if (random() % 4 == 0 || color == clBlack)
            color = static_cast<TColor>(random() & 0xFFFFFF);
        return color;
    });
}

TEST(HalftoneTable, AChangeTo8BitsMatchesEveryPixelAsTheExhaustiveSearchDoes)
{
    for (const TBitmap& original : {StoredPicture(), RandomPicture(1021, 203, 6)}) {
        // The conversion works on a second bitmap because the check still needs the original
        // colours.
        TBitmap bitmap = original;
        bitmap.SetPixelFormat(pf8bit);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(y)[x], NearestHalftone(original.PixelColor(x, y))) << x << "," << y;
    }
}

// Here the bitmap has 8 bits from the start and each colour is matched singly by SetPixel.
// Checking in a second pass also shows a write that disturbed a pixel set earlier.
TEST(HalftoneTable, TheCanvasAt8BitsMatchesEveryColorAsTheExhaustiveSearchDoes)
{
    for (const TBitmap& original : {StoredPicture(), RandomPicture(1021, 203, 7)}) {
        TBitmap bitmap(original.Width(), original.Height(), pf8bit);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                bitmap.Canvas().SetPixel(x, y, original.PixelColor(x, y));
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(y)[x], NearestHalftone(original.PixelColor(x, y))) << x << "," << y;
    }
}

}  // namespace
