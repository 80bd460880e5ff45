#include "PixelHelpers.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// An odd width pads every row; each pixel a different colour, red and blue far apart, so a
// flip, a channel swap or a stride error shows.
TColor Gradient(int x, int y) { return RGB(static_cast<std::uint8_t>(40 * x + 3), static_cast<std::uint8_t>(90 * y), static_cast<std::uint8_t>(255 - 50 * x)); }

TEST(BitmapLayout, RowsArePaddedToFourBytesAndStoredBottomUp)
{
    struct Case {
        int width;
        TPixelFormat format;
        std::size_t stride;
    };
    const Case cases[] = {{1, pf24bit, 4}, {2, pf24bit, 8}, {3, pf24bit, 12}, {4, pf24bit, 12}, {5, pf24bit, 16},
                          {257, pf24bit, 772}, {1, pf8bit, 4}, {4, pf8bit, 4}, {5, pf8bit, 8}, {257, pf8bit, 260}};
    for (const Case& c : cases) {
        const TBitmap bitmap(c.width, 3, c.format);
        EXPECT_EQ(bitmap.Stride(), c.stride) << c.width;
        EXPECT_EQ(BytesPerRow(c.width, c.format), c.stride) << c.width;
        // The top row is the last in storage.
        EXPECT_EQ(bitmap.ScanLine(0) - bitmap.ScanLine(2), static_cast<std::ptrdiff_t>(2 * c.stride));
        EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(2), static_cast<std::ptrdiff_t>(c.stride));
    }
}

TEST(BitmapLayout, AScanLineOutsideThePictureIsAnError)
{
    TBitmap bitmap(5, 3);
    const TBitmap& constant = bitmap;
    for (int row : {-1, 3, 4, INT_MIN, INT_MAX}) {
        EXPECT_THROW(bitmap.ScanLine(row), EInvalidGraphicOperation) << row;
        try {
            constant.ScanLine(row);
            ADD_FAILURE() << row;
        } catch (const EInvalidGraphicOperation& error) {
            EXPECT_NE(std::string(error.what()).find(std::to_string(row)), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(TBitmap().ScanLine(0), EInvalidGraphicOperation);
    EXPECT_THROW(TBitmap(-1, 2), EInvalidGraphicOperation);
}

TEST(CanvasPixelSet, At24BitsStoresTheColourAsBlueGreenRed)
{
    TBitmap bitmap(5, 3);
    bitmap.Canvas().SetPixel(0, 0, RGB(10, 20, 30));
    bitmap.Canvas().SetPixel(4, 2, RGB(200, 100, 50));
    const std::uint8_t* top = bitmap.ScanLine(0);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{30, 20, 10}));
    const std::uint8_t* corner = bitmap.ScanLine(2) + 12;
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{50, 100, 200}));
    // The top byte of a colour is not a channel.
    bitmap.Canvas().SetPixel(1, 1, static_cast<TColor>(0x7F000000 | RGB(1, 2, 3)));
    EXPECT_EQ(ColorAt(bitmap, 1, 1), RGB(1, 2, 3));
}

TEST(CanvasPixelSet, APointOutsideThePictureChangesNothing)
{
    for (TPixelFormat format : {pf24bit, pf8bit}) {
        TBitmap bitmap = Picture24(5, 3, Gradient);
        bitmap.SetPixelFormat(format);
        const auto before = StorageOf(bitmap);
        for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 3}, {INT_MIN, INT_MIN}, {INT_MAX, 1}})
            bitmap.Canvas().SetPixel(x, y, clRed);
        EXPECT_EQ(StorageOf(bitmap), before);
    }
}

TEST(CanvasPixelSet, At8BitsStoresTheNearestIndexForEachColour)
{
    TBitmap bitmap(5, 3, pf8bit);
    // Alternating colours make sure a remembered match is never reused for another colour.
    const TColor colours[] = {RGB(0, 0, 255), RGB(128, 128, 128), RGB(0, 0, 255), RGB(254, 246, 249), RGB(15, 15, 15)};
    for (int x = 0; x < 5; ++x)
        bitmap.Canvas().SetPixel(x, 1, colours[x]);
    const std::uint8_t* row = bitmap.ScanLine(1);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(row[x], NearestPaletteIndex(kHalftonePalette, GetRValue(colours[x]), GetGValue(colours[x]),
                                              GetBValue(colours[x])))
            << x;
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
        for (int x = 0; x < 5; ++x) {
            const TColor c = Gradient(x, y);
            EXPECT_EQ(bitmap.ScanLine(y)[x], NearestPaletteIndex(kHalftonePalette, GetRValue(c), GetGValue(c), GetBValue(c)))
                << x << "," << y;
        }
}

TEST(PixelFormat, To24BitsGivesEachPixelItsPaletteColour)
{
    TBitmap bitmap(5, 3, pf8bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>(50 * y + 11 * x);
    bitmap.SetPixelFormat(pf24bit);
    EXPECT_EQ(bitmap.Stride(), 16u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const TPaletteEntry& e = kHalftonePalette[50 * y + 11 * x];
            EXPECT_EQ(ColorAt(bitmap, x, y), RGB(e.peRed, e.peGreen, e.peBlue)) << x << "," << y;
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

TEST(PixelFormat, ARoundTripKeepsOnlyTheNearestHalftoneColours)
{
    TBitmap bitmap = Picture24(5, 3, Gradient);
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetPixelFormat(pf24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const TColor c = Gradient(x, y);
            const TPaletteEntry& e = kHalftonePalette[NearestPaletteIndex(kHalftonePalette, GetRValue(c), GetGValue(c), GetBValue(c))];
            EXPECT_EQ(ColorAt(bitmap, x, y), RGB(e.peRed, e.peGreen, e.peBlue));
        }
}

TEST(PixelFormat, ThePixelSetFollowsAFormatChange)
{
    TBitmap bitmap(5, 3, pf8bit);
    bitmap.Canvas().SetPixel(0, 0, RGB(100, 100, 100));  // matched and remembered at 8 bits
    bitmap.SetPixelFormat(pf24bit);
    bitmap.Canvas().SetPixel(1, 0, RGB(100, 100, 100));
    EXPECT_EQ(ColorAt(bitmap, 1, 0), RGB(100, 100, 100));
    bitmap.SetPixelFormat(pf8bit);
    bitmap.Canvas().SetPixel(2, 0, RGB(100, 100, 100));
    EXPECT_EQ(bitmap.ScanLine(0)[2], NearestPaletteIndex(kHalftonePalette, 100, 100, 100));
}

TEST(PixelFormat, StorageThatCannotBeHadLeavesThePictureAsItWas)
{
    struct Case {
        TPixelFormat from;
        TPixelFormat to;
        const char* message;
    };
    const Case cases[] = {{pf24bit, pf8bit, "Not enough memory for a picture of 3 rows of 8 bytes"},
                          {pf8bit, pf24bit, "Not enough memory for a picture of 3 rows of 16 bytes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(BitsPerPixel(c.to));
        TBitmap bitmap = Picture24(5, 3, Gradient);
        bitmap.SetPixelFormat(c.from);
        bitmap.ScanLine(1)[2] = 77;
        int changes = 0;
        bitmap.OnChange.Set([&changes] { ++changes; });
        const auto storage = StorageOf(bitmap);
        const TPalette palette = bitmap.Palette();
        {
            TStorageFault fault(1);
            try {
                bitmap.SetPixelFormat(c.to);
                ADD_FAILURE() << "the change went through";
            } catch (const EOutOfResources& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
            EXPECT_TRUE(fault.Fired());
        }
        EXPECT_EQ(bitmap.PixelFormat(), c.from);
        EXPECT_EQ(bitmap.Stride(), BytesPerRow(5, c.from));
        EXPECT_EQ(StorageOf(bitmap), storage);
        EXPECT_EQ(bitmap.Palette(), palette);
        EXPECT_EQ(changes, 0);
        bitmap.SetPixelFormat(c.to);
        EXPECT_EQ(bitmap.PixelFormat(), c.to);
        EXPECT_EQ(changes, 1);
    }
}

TEST(StorageFault, FailsTheNthRequestOnlyAndOnlyWhileItLives)
{
    {
        TStorageFault fault(3);
        TBitmap bitmap(2, 2);          // request 1
        bitmap.SetPixelFormat(pf8bit);  // 2
        bitmap.SetPixelFormat(pf8bit);  // the format it has: no request
        const TBitmap copy = bitmap;    // copies ask for none
        EXPECT_FALSE(fault.Fired());
        EXPECT_THROW(TBitmap(4, 4), EOutOfResources);  // 3
        EXPECT_TRUE(fault.Fired());
        EXPECT_NO_THROW(TBitmap(4, 4));
    }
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
    copy.SetPixelFormat(pf8bit);
    EXPECT_EQ(ColorAt(original, 0, 0), Gradient(0, 0));
    EXPECT_EQ(original.PixelFormat(), pf24bit);
    EXPECT_EQ(changes, 0);
}

}  // namespace
