/*
 * Checks how a TBitmap lays out, changes, copies and hands over its pixels: padded bottom-up rows,
 * errors for places outside the picture, colours set through the canvas at 24 and 8 bits, and
 * changes between the two formats. Small pictures filled by Gradient or Patterned are put through
 * an operation, and StorageOf compares the stored bytes, so a stray write into row padding shows
 * too. TStorageFault makes a chosen request for storage fail, and a counter set on OnChange shows
 * whether the listener was told.
 */
#include "Exceptions.h"
#include "Expect.h"
#include "PixelHelpers.h"
#include "TPicture.h"
#include "seams/TStorageFault.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <iterator>
#include <utility>

namespace {

// An odd width pads every row; each pixel a different colour, red and blue far apart, so a
// flip, a channel swap or a stride error shows.
TColor Gradient(int x, int y)
{
    // For the 5 x 3 pictures used here nothing wraps: red runs from 3 to 163, green from 0 to 180,
    // blue from 255 down to 55. From x = 6 or y = 3 on, the casts would wrap and neighbouring
    // colours would no longer follow the gradient.
    return RGB(static_cast<std::uint8_t>(40 * x + 3), static_cast<std::uint8_t>(90 * y),
               static_cast<std::uint8_t>(255 - 50 * x));
}

TEST(BitmapLayout, RowsArePaddedToFourBytesAndStoredBottomUp)
{
    struct Case {
        int width;
        TPixelFormat format;
        std::size_t stride;
    };
    // Each stride is the row's bytes rounded up to a multiple of 4: at 24 bits 5 pixels take 15
    // bytes and get 16, and 257 take 771 and get 772. Width 4 fills its row exactly in both
    // formats, so it must get no padding.
    const Case cases[] = {{1, pf24bit, 4},     {2, pf24bit, 8}, {3, pf24bit, 12}, {4, pf24bit, 12}, {5, pf24bit, 16},
                          {257, pf24bit, 772}, {1, pf8bit, 4},  {4, pf8bit, 4},   {5, pf8bit, 8},   {257, pf8bit, 260}};
    for (const Case& c : cases) {
        const TBitmap bitmap(c.width, 3, c.format);
        EXPECT_EQ(bitmap.Stride(), c.stride) << c.width;
        EXPECT_EQ(BytesPerRow(c.width, c.format), c.stride) << c.width;
        // The top row is the last in storage.
        EXPECT_EQ(bitmap.ScanLine(0) - bitmap.ScanLine(2), static_cast<std::ptrdiff_t>(2 * c.stride));
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(2), static_cast<std::ptrdiff_t>(c.stride));
    }
}

TEST(BitmapLayout, ThePixelViewIsTheStorageTheScanLinesReach)
{
    for (TPixelFormat format : {pf24bit, pf8bit}) {
        TBitmap bitmap(5, 3, format);
        const TMutablePixelView pixels = bitmap.Pixels();
        EXPECT_EQ(pixels.Width(), 5);
        EXPECT_EQ(pixels.Height(), 3);
        EXPECT_EQ(pixels.Format(), format);
        EXPECT_EQ(pixels.Stride(), bitmap.Stride());
        EXPECT_EQ(pixels.ByteCount(), 3 * bitmap.Stride());
        EXPECT_EQ(pixels.Bits(), bitmap.ScanLine(2));  // storage starts with the bottom row
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(pixels.Row(row), bitmap.ScanLine(row)) << row;
        pixels.Row(0)[0] = 9;  // the view writes the picture itself
        EXPECT_EQ(bitmap.ScanLine(0)[0], 9);
        // as_const picks the const overload, whose read-only view must reach the same storage and
        // not a copy of it.
        const TPixelView reading = std::as_const(bitmap).Pixels();
        EXPECT_EQ(reading.Bits(), pixels.Bits());
    }
}

TEST(BitmapLayout, AScanLineOrAPixelOutsideThePictureIsAnError)
{
    TBitmap bitmap(5, 3);
    const TBitmap& constant = bitmap;
    // Row 3 is the first past a 3-row picture. The extreme values catch a check made only after
    // arithmetic on the row, which would overflow.
    for (int row : {-1, 3, 4, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(row);
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { bitmap.ScanLine(row); }, "Scan line " + std::to_string(row));
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { constant.ScanLine(row); },
                                                    "Scan line " + std::to_string(row));
    }
    ExpectThrowSaying<EInvalidGraphicOperation>([] { TBitmap().ScanLine(0); }, "a picture with no rows");
    ExpectThrowSaying<EInvalidGraphicOperation>([] { TBitmap(-1, 2); }, "-1 x 2");
    // One row of this width alone takes 6,442,450,944 bytes, more than 32 bits can count, so the
    // size has to be refused before it wraps to something small. It is a lack of resources, where
    // a negative size is an invalid operation.
    ExpectThrowSaying<EOutOfResources>([] { TBitmap(INT_MAX, INT_MAX); }, "is too large");
    // Each point lies one step beyond one edge. The lambda copies x and y by init-capture because
    // C++17 does not let a lambda capture structured bindings directly.
    for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}})
        ExpectThrowSaying<EInvalidGraphicOperation>([&, x = x, y = y] { bitmap.PixelColor(x, y); },
                                                    "(" + std::to_string(x) + "," + std::to_string(y) + ") is outside");
    for (int index : {-1, 256})
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { bitmap.PaletteColor(index); },
                                                    "Palette entry " + std::to_string(index));
}

TEST(BitmapLayout, TheColorAtAPointReadsThroughThePaletteAt8Bits)
{
    TBitmap bitmap = Picture24(5, 3, Gradient);
    EXPECT_EQ(bitmap.PixelColor(4, 2), Gradient(4, 2));
    bitmap.SetPixelFormat(pf8bit);
    // Writes an index straight into the row, with no colour matching, so the colour read back can
    // only come from the palette's entry 190.
    bitmap.ScanLine(2)[4] = 190;
    EXPECT_EQ(bitmap.PixelColor(4, 2), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.PaletteColor(190), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.PaletteColor(0), clBlack);
    EXPECT_EQ(bitmap.PaletteColor(255), clWhite);
}

TEST(CanvasPixelSet, At24BitsStoresTheColorAsBlueGreenRed)
{
    TBitmap bitmap(5, 3);
    bitmap.Canvas().SetPixel(0, 0, RGB(10, 20, 30));
    bitmap.Canvas().SetPixel(4, 2, RGB(200, 100, 50));
    const std::uint8_t* top = bitmap.ScanLine(0);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{30, 20, 10}));
    // The fifth pixel of a row starts at byte 4 * 3 = 12; its three bytes are the last before the
    // one byte of padding.
    const std::uint8_t* corner = bitmap.ScanLine(2) + 12;
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{50, 100, 200}));
    // The top byte of a colour is not a channel.
    bitmap.Canvas().SetPixel(1, 1, static_cast<TColor>(0x7F000000 | RGB(1, 2, 3)));
    EXPECT_EQ(bitmap.PixelColor(1, 1), RGB(1, 2, 3));
}

TEST(CanvasPixelSet, APointOutsideThePictureChangesNothing)
{
    for (TPixelFormat format : {pf24bit, pf8bit}) {
        TBitmap bitmap = Picture24(5, 3, Gradient);
        bitmap.SetPixelFormat(format);
        const auto before = StorageOf(bitmap);
        // At 24 bits, x = 5 would start at byte 15 of a 16-byte row: one byte in the padding and
        // two in the next row of storage. At 8 bits it would land in the padding alone, which
        // reading pixels back would not show, so the whole storage is compared.
        for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, 1}})
            bitmap.Canvas().SetPixel(x, y, clRed);
        EXPECT_EQ(StorageOf(bitmap), before);
    }
}

TEST(CanvasPixelSet, At8BitsStoresTheNearestIndexForEachColor)
{
    TBitmap bitmap(5, 3, pf8bit);
    // Alternating colours make sure a remembered match is never reused for another colour.
    const TColor colors[] = {RGB(0, 0, 255), RGB(128, 128, 128), RGB(0, 0, 255), RGB(254, 246, 249), RGB(15, 15, 15)};
    for (int x = 0; x < 5; ++x)
        bitmap.Canvas().SetPixel(x, 1, colors[x]);
    const std::uint8_t* row = bitmap.ScanLine(1);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(row[x], NearestHalftone(colors[x])) << x;
    // Fixed indexes for two of the colours, since the loop above would still pass if SetPixel and
    // NearestHalftone went wrong in the same way.
    EXPECT_EQ(row[0], 15);
    EXPECT_EQ(row[3], 245);
}

TEST(PixelFormat, To8BitsTakesAFreshHalftonePaletteAndTheNearestIndexPerPixel)
{
    TBitmap bitmap = Picture24(5, 3, Gradient);
    bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(bitmap.Palette(), CreateHalftonePalette());
    EXPECT_EQ(bitmap.Stride(), 8u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.ScanLine(y)[x], NearestHalftone(Gradient(x, y))) << x << "," << y;
}

TEST(PixelFormat, To24BitsGivesEachPixelItsPaletteColorAndZeroPadding)
{
    // Every width from 1 to 9 ends its rows on another byte of a 4-pixel group and of the
    // padding; a store running past a row would show in the next one or in the padding.
    for (int width = 1; width <= 9; ++width) {
        SCOPED_TRACE(width);
        TBitmap bitmap(width, 3, pf8bit);
        // The cast wraps the sum into 0 to 255, so any value is a valid index: for width 9 at (8,
        // 2), 74 + 808 + 9 = 891 becomes 123.
        auto index = [width](int x, int y) { return static_cast<std::uint8_t>(37 * y + 101 * x + width); };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.ScanLine(y)[x] = index(x, y);
        bitmap.SetPixelFormat(pf24bit);
        EXPECT_EQ(bitmap.Stride(), BytesPerRow(width, pf24bit));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(bitmap.PixelColor(x, y), Halftone(index(x, y))) << x << "," << y;
            // The padding starts after 3 * width bytes: width 5 leaves one byte, width 3 leaves
            // three, and widths 4 and 8 leave none, so the loop does not run for them.
            for (std::size_t i = 3 * width; i < bitmap.Stride(); ++i)
                ASSERT_EQ(bitmap.ScanLine(y)[i], 0) << "padding of row " << y;
        }
    }
}

TEST(PixelFormat, APictureWithNoPixelsChangesFormatBothWays)
{
    // No columns, no rows, and neither: the format must still change, and the listener must still
    // be told each time, although there is nothing to convert.
    for (const auto& [width, height] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        int changes = 0;
        TBitmap bitmap(width, height, pf24bit);
        bitmap.OnChange.Set([&changes] { ++changes; });
        bitmap.SetPixelFormat(pf8bit);
        EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
        bitmap.SetPixelFormat(pf24bit);
        EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
        EXPECT_EQ(bitmap.Width(), width);
        EXPECT_EQ(bitmap.Height(), height);
        EXPECT_EQ(bitmap.Stride(), BytesPerRow(width, pf24bit));
        EXPECT_EQ(changes, 2);
    }
}

TEST(PixelFormat, TheFormatItHasAlreadyChangesNothing)
{
    int changes = 0;
    TBitmap bitmap = Picture24(5, 3, Gradient);
    bitmap.OnChange.Set([&changes] { ++changes; });
    const auto stored = StorageOf(bitmap);
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(StorageOf(bitmap), stored);
    EXPECT_EQ(changes, 0);

    // A real change tells the listener once. The count must then stay at 1 when the same format is
    // asked for again below.
    bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(changes, 1);
    // Indexes written straight into the rows, even ones no colour would match, stay.
    bitmap.ScanLine(0)[0] = 77;
    bitmap.ScanLine(2)[4] = 250;
    const auto indexes = StorageOf(bitmap);
    const TPalette palette = bitmap.Palette();
    bitmap.SetPixelFormat(pf8bit);
    EXPECT_EQ(StorageOf(bitmap), indexes);
    EXPECT_EQ(bitmap.Palette(), palette);
    EXPECT_EQ(changes, 1);
}

// Going to 8 bits loses the original colours for good: the way back can only look up each index,
// so a pixel returns as the palette colour nearest to it.
TEST(PixelFormat, ARoundTripKeepsOnlyTheNearestHalftoneColors)
{
    TBitmap bitmap = Picture24(5, 3, Gradient);
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetPixelFormat(pf24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.PixelColor(x, y), Halftone(NearestHalftone(Gradient(x, y))));
}

TEST(PixelFormat, ThePixelSetFollowsAFormatChange)
{
    TBitmap bitmap(5, 3, pf8bit);
    bitmap.Canvas().SetPixel(0, 0, RGB(100, 100, 100));  // matched and remembered at 8 bits
    // The match remembered at 8 bits must not be used for 24-bit pixels, where the exact colour is
    // stored, and the grey must be matched correctly again after the change back.
    bitmap.SetPixelFormat(pf24bit);
    bitmap.Canvas().SetPixel(1, 0, RGB(100, 100, 100));
    EXPECT_EQ(bitmap.PixelColor(1, 0), RGB(100, 100, 100));
    bitmap.SetPixelFormat(pf8bit);
    bitmap.Canvas().SetPixel(2, 0, RGB(100, 100, 100));
    EXPECT_EQ(bitmap.ScanLine(0)[2], NearestHalftone(RGB(100, 100, 100)));
}

TEST(PixelFormat, StorageThatCannotBeHadLeavesThePictureAsItWas)
{
    struct Case {
        TPixelFormat from;
        TPixelFormat to;
        const char* message;
    };
    // The message gives the size of the storage asked for, not of the one held: 5 pixels take 8
    // bytes a row at 8 bits and 16 at 24 bits.
    const Case cases[] = {{pf24bit, pf8bit, "Not enough memory for a picture of 3 rows of 8 bytes"},
                          {pf8bit, pf24bit, "Not enough memory for a picture of 3 rows of 16 bytes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(BitsPerPixel(c.to));
        TBitmap bitmap = Picture24(5, 3, Gradient);
        bitmap.SetPixelFormat(c.from);
        // A byte written by hand, so that a picture rebuilt from its colours after the failure,
        // instead of left alone, could be told from the one before.
        bitmap.ScanLine(1)[2] = 77;
        int changes = 0;
        // Set only now, so the change to the starting format above is not counted.
        bitmap.OnChange.Set([&changes] { ++changes; });
        const auto storage = StorageOf(bitmap);
        const TPalette palette = bitmap.Palette();
        {
            // Made after the picture, so the first request it counts is the one for the new
            // format's storage. The block ends its life before the same change is tried again.
            TStorageFault fault(1);
            ExpectThrowSaying<EOutOfResources>([&] { bitmap.SetPixelFormat(c.to); }, c.message);
            EXPECT_TRUE(fault.Fired());
        }
        EXPECT_EQ(bitmap.PixelFormat(), c.from);
        EXPECT_EQ(bitmap.Stride(), BytesPerRow(5, c.from));
        EXPECT_EQ(StorageOf(bitmap), storage);
        EXPECT_EQ(bitmap.Palette(), palette);
        EXPECT_EQ(changes, 0);
        // The failed attempt must leave a picture that still works: the same change now succeeds
        // and tells the listener once.
        bitmap.SetPixelFormat(c.to);
        EXPECT_EQ(bitmap.PixelFormat(), c.to);
        EXPECT_EQ(changes, 1);
    }
}

TEST(StorageFault, FailsTheNthRequestOnlyAndOnlyWhileItLives)
{
    {
        TStorageFault fault(3);
        TBitmap bitmap(2, 2);           // request 1
        bitmap.SetPixelFormat(pf8bit);  // 2
        bitmap.SetPixelFormat(pf8bit);  // the format it has: no request
        const TBitmap copy = bitmap;    // copies ask for none
        EXPECT_FALSE(fault.Fired());
        EXPECT_THROW(TBitmap(4, 4), EOutOfResources);  // 3
        EXPECT_TRUE(fault.Fired());
        EXPECT_NO_THROW(TBitmap(4, 4));
    }
    // Made before the fault, so its own request is not counted: the 1 x 1 picture is request 1 and
    // the format change is request 2, which fails.
    TBitmap bitmap(2, 2);
    TStorageFault fault(2);
    EXPECT_NO_THROW(TBitmap(1, 1));
    EXPECT_THROW(bitmap.SetPixelFormat(pf8bit), EOutOfResources);
}

TEST(Bitmap, ACopyHasItsOwnPixelsAndNoListener)
{
    int changes = 0;
    TBitmap original = Picture24(5, 3, Gradient);
    original.OnChange.Set([&changes] { ++changes; });
    TBitmap copy = original;
    copy.Canvas().SetPixel(0, 0, clWhite);
    // A format change tells a listener, so a copy that had taken the original's listener along
    // would raise the count here.
    copy.SetPixelFormat(pf8bit);
    EXPECT_EQ(original.PixelColor(0, 0), Gradient(0, 0));
    EXPECT_EQ(original.PixelFormat(), pf24bit);
    EXPECT_EQ(changes, 0);
}

// Every storage byte unlike its neighbours, padding included, so a copy that drops, shifts or
// clears any of them shows.
TBitmap Patterned(int width, int height, TPixelFormat format)
{
    TBitmap bitmap(width, height, format);
    const TMutablePixelView pixels = bitmap.Pixels();
    // Steps of 7 modulo 256 repeat only after 256 bytes, so a shift by any smaller distance gives
    // different bytes. The loop runs over ByteCount rather than the width, which fills the padding
    // as well.
    for (std::size_t i = 0; i < pixels.ByteCount(); ++i)
        pixels.Bits()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bitmap;
}

// Compares size, format, stride and stored bytes, padding included; palettes and listeners are
// left out, so a test that cares about those checks them itself.
void ExpectSamePicture(const TBitmap& actual, const TBitmap& expected)
{
    EXPECT_EQ(actual.Width(), expected.Width());
    EXPECT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(actual.PixelFormat(), expected.PixelFormat());
    EXPECT_EQ(actual.Stride(), expected.Stride());
    EXPECT_EQ(StorageOf(actual), StorageOf(expected));
}

TEST(Bitmap, ACopyMadeOrAssignedHoldsEveryStorageByteOfItsOwn)
{
    for (const TPixelFormat format : {pf24bit, pf8bit})
        for (const int width : {0, 1, 3, 5, 7, 257}) {
            SCOPED_TRACE(std::to_string(width) + " at " + std::to_string(BitsPerPixel(format)) + " bits");
            const TBitmap original = Patterned(width, 3, format);
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested.
            const TBitmap copy = original;
            ExpectSamePicture(copy, original);
            // A picture of width 0 has no bytes, so there its address says nothing about whether
            // the storage is shared.
            if (width > 0) {
                EXPECT_NE(copy.Pixels().Bits(), original.Pixels().Bits());
            }

            int changes = 0;
            // Starts with another size and the other format, so the assignment has to replace all
            // of them and cannot pass by leaving something as it was.
            TBitmap assigned(2, 9, format == pf8bit ? pf24bit : pf8bit);
            assigned.OnChange.Set([&changes] { ++changes; });
            assigned = original;
            ExpectSamePicture(assigned, original);
            assigned.SetPixelFormat(format == pf8bit ? pf24bit : pf8bit);  // it kept its listener
            // The one call comes from the format change: the assignment itself keeps the listener
            // but does not call it.
            EXPECT_EQ(changes, 1);
        }
}

TEST(Bitmap, AMoveTakesThePixelsAndLeavesAnEmptyPicture)
{
    // Kept aside as the measure, because the moves below empty the pictures they take from.
    const TBitmap expected = Patterned(5, 3, pf8bit);
    TBitmap from = expected;
    const std::uint8_t* bits = from.Pixels().Bits();
    TBitmap moved = std::move(from);
    ExpectSamePicture(moved, expected);
    // The same address shows that the storage was handed over and not copied.
    EXPECT_EQ(moved.Pixels().Bits(), bits);
    ExpectSamePicture(from, TBitmap());  // NOLINT(bugprone-use-after-move): what a move leaves is tested

    // The picture keeps its listener and tells it once.
    int changes = 0;
    TPicture picture;
    picture.Bitmap()->OnChange.Set([&changes] { ++changes; });
    // Unlike the plain assignment tested above, Assign on a TPicture does tell the listener of its
    // bitmap, and the storage still moves without a copy.
    picture.Assign(std::move(moved));
    EXPECT_EQ(changes, 1);
    ExpectSamePicture(*picture.Bitmap(), expected);
    EXPECT_EQ(picture.Bitmap()->Pixels().Bits(), bits);
    ExpectSamePicture(moved, TBitmap());  // NOLINT(bugprone-use-after-move): what a move leaves is tested
}

// Threads start where the application starts them, not with a picture. (Run alone, as ctest
// runs each test, the process has started no conversion workers before this.)
TEST(Bitmap, NeitherABitmapNorAConversionTooSmallToShareStartsAThread)
{
    // Linux keeps one directory in /proc/self/task for each thread of the process, so counting the
    // entries counts the threads.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    // Counted before the first picture is made, so a thread started by its constructor would show
    // as well.
    const auto before = threads();
    TBitmap bitmap(64, 64);
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetPixelFormat(pf24bit);
    const TBitmap copy = bitmap;
    EXPECT_EQ(threads(), before);
}

}  // namespace
