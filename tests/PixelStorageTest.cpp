// Large pictures, whose storage may be a block given back by an earlier picture of the same
// size, with that picture's bytes still in it: every byte of a new picture, padding included,
// is still what it must be.
#include "PixelHelpers.h"
#include "PixelStorageAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// 2047 pixels leave padding in every row at either format; 2100 rows make both formats' storage
// large (4.3 MB at 8 bits, 12.9 MB at 24).
constexpr int kWidth = 2047, kHeight = 2100;

// Gives back a block of the storage that a kWidth x kHeight picture at `format` needs, with
// every byte, padding included, at 0xFF.
void GiveBackDirtyStorage(TPixelFormat format)
{
    TBitmap dirty(kWidth, kHeight, format);
    for (int y = 0; y < kHeight; ++y)
        std::fill_n(dirty.ScanLine(y), dirty.Stride(), 0xFF);
}

TEST(LargePicture, ANewOneIsBlackInEveryByte)
{
    for (TPixelFormat format : {pf24bit, pf8bit}) {
        GiveBackDirtyStorage(format);
        const TBitmap fresh(kWidth, kHeight, format);
        const std::vector<std::uint8_t> bytes = StorageOf(fresh);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
            << BitsPerPixel(format) << " bits";
    }
}

TEST(LargePicture, EachChangeOfFormatWritesEveryPixelAndZeroPadding)
{
    std::mt19937 random(21);
    const TBitmap original =
        Picture24(kWidth, kHeight, [&](int, int) { return static_cast<TColor>(random() & 0xFFFFFF); });
    TBitmap bitmap = original;

    GiveBackDirtyStorage(pf8bit);
    bitmap.SetPixelFormat(pf8bit);
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(row[x], NearestHalftone(original.PixelColor(x, y))) << x << "," << y;
        ASSERT_EQ(row[kWidth], 0) << "padding of row " << y;
    }
    const TBitmap indexed = bitmap;

    GiveBackDirtyStorage(pf24bit);
    bitmap.SetPixelFormat(pf24bit);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(bitmap.PixelColor(x, y), indexed.PixelColor(x, y)) << x << "," << y;
        for (std::size_t i = 3 * kWidth; i < bitmap.Stride(); ++i)
            ASSERT_EQ(bitmap.ScanLine(y)[i], 0) << "padding of row " << y;
    }
}

// A change of format gives back the old storage as the next copy asks for its size again, and
// the new storage when the copy after it is made: both sizes come back from the blocks kept,
// bytes and all, not from the system (whose fresh memory is faulted in and cleared each time).
TEST(LargePicture, BlocksOfTwoSizesGivenBackInTurnAreUsedAgainAndASmallOnePushesNeitherOut)
{
    constexpr std::size_t kEight = std::size_t{kWidth + 1} * kHeight;
    constexpr std::size_t kTwentyFour = std::size_t{3 * kWidth + 3} * kHeight;
    const auto mark = [](void* block, std::size_t bytes, std::uint8_t value) {
        std::fill_n(static_cast<std::uint8_t*>(block), bytes, value);
    };
    const auto marked = [](void* block, std::size_t bytes, std::uint8_t value) {
        const auto* b = static_cast<const std::uint8_t*>(block);
        return std::all_of(b, b + bytes, [value](std::uint8_t x) { return x == value; });
    };
    // And the stored picture's 24-bit block, given back after them, is kept too without pushing
    // either out.
    constexpr std::size_t kStored = 772 * 306;
    void* eight = AllocatePixelBytes(kEight);
    void* twentyFour = AllocatePixelBytes(kTwentyFour);
    void* stored = AllocatePixelBytes(kStored);
    for (int round = 0; round < 3; ++round) {
        mark(eight, kEight, 0x08);
        mark(twentyFour, kTwentyFour, 0x24);
        mark(stored, kStored, 0x01);
        FreePixelBytes(twentyFour, kTwentyFour);
        FreePixelBytes(eight, kEight);
        FreePixelBytes(stored, kStored);
        twentyFour = AllocatePixelBytes(kTwentyFour);
        eight = AllocatePixelBytes(kEight);
        stored = AllocatePixelBytes(kStored);
        EXPECT_TRUE(marked(twentyFour, kTwentyFour, 0x24)) << "round " << round;
        EXPECT_TRUE(marked(eight, kEight, 0x08)) << "round " << round;
        EXPECT_TRUE(marked(stored, kStored, 0x01)) << "round " << round;
    }
    FreePixelBytes(stored, kStored);
    FreePixelBytes(eight, kEight);
    FreePixelBytes(twentyFour, kTwentyFour);
}

}  // namespace
