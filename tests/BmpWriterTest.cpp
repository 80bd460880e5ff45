/*
 * Compares the bytes WriteBmp returns with files assembled by hand, at 24 and at 8 bits, and with
 * a stored BMP. It then sends pictures through WriteBmp and ReadBmp and compares their storage.
 * The hand-made files share one header builder, and each test supplies the palette and the rows
 * after it. The last test checks GimpPalette, which lists palette entries as text.
 */
#include "BmpWriter.h"

#include "BmpReader.h"
#include "Exceptions.h"
#include "Expect.h"
#include "PaletteFile.h"
#include "PixelHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Headers as a BMP reader sees them, written out byte by byte.
Bytes Headers(std::uint32_t fileSize, std::uint32_t pixelOffset, std::uint8_t width, std::uint8_t height,
              std::uint8_t bits, std::uint32_t imageSize, std::uint16_t colorsUsed)
{
    // Lowest byte first: the cast keeps the low eight bits of each shifted value, so 1078 (0x436)
    // becomes 0x36, 0x04, 0, 0.
    auto le32 = [](std::uint32_t v) {
        return Bytes{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    };
    // The parts add up to 54 bytes: 14 up to and including the pixel offset, then 40 that begin
    // with their own size. Width and height are one byte each here, so 255 is the largest side a
    // caller can ask for.
    Bytes h = {'B', 'M'};
    for (const Bytes& part : {le32(fileSize), Bytes{0, 0, 0, 0}, le32(pixelOffset),
                              Bytes{40, 0, 0, 0, width, 0, 0, 0, height, 0, 0, 0, 1, 0, bits, 0}, le32(0),
                              le32(imageSize), Bytes{0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0}, le32(colorsUsed), le32(0)})
        h.insert(h.end(), part.begin(), part.end());
    return h;
}

TEST(BmpWriter, At24BitsWritesTheHeadersAndTheStoredRowsPaddingIncluded)
{
    // 3 x 2: 9 bytes of pixels a row, padded to 12, the bottom row first.
    const TBitmap bitmap = Picture24(3, 2, [](int x, int y) { return RGB(10 * x + 1, 100 + y, 200 + x + 10 * y); });
    Bytes expected = Headers(54 + 24, 54, 3, 2, 24, 24, 0);
    // Each pixel is stored blue, green, red: (0,1) is RGB(1, 101, 210) and so comes out as 210,
    // 101, 1.
    const Bytes bottom = {200 + 10, 101, 1, 201 + 10, 101, 11, 202 + 10, 101, 21, 0, 0, 0};
    const Bytes top = {200, 100, 1, 201, 100, 11, 202, 100, 21, 0, 0, 0};
    expected.insert(expected.end(), bottom.begin(), bottom.end());
    expected.insert(expected.end(), top.begin(), top.end());
    EXPECT_EQ(WriteBmp(bitmap), expected);
}

TEST(BmpWriter, At8BitsWritesThe256EntryPaletteBetweenTheHeadersAndTheIndexes)
{
    TBitmap bitmap(5, 2, pf8bit);  // 5 indexes a row, padded to 8
    const std::uint8_t top[] = {0, 15, 245, 255, 10}, bottom[] = {1, 2, 3, 4, 5};
    std::copy(std::begin(top), std::end(top), bitmap.ScanLine(0));
    std::copy(std::begin(bottom), std::end(bottom), bitmap.ScanLine(1));
    const Bytes file = WriteBmp(bitmap);

    const Bytes headers = Headers(54 + 1024 + 16, 54 + 1024, 5, 2, 8, 16, 256);
    // The slices below index into the file by fixed offsets, so a wrong size has to end the test
    // here.
    ASSERT_EQ(file.size(), 54u + 1024 + 16);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), headers);
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& e = kHalftonePalette[i];
        EXPECT_EQ(Bytes(file.begin() + 54 + 4 * i, file.begin() + 58 + 4 * i), (Bytes{e.peBlue, e.peGreen, e.peRed, 0}))
            << "entry " << i;
    }
    EXPECT_EQ(Bytes(file.begin() + 54 + 1024, file.end()),
              (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 0, 15, 245, 255, 10, 0, 0, 0}));
}

TEST(BmpWriter, TheStoredPictureWrittenBackIsItsFileByteForByte)
{
    const auto stored = FindResource("portrait.bmp");
    EXPECT_EQ(WriteBmp(StoredPicture()), Bytes(stored.begin(), stored.end()));
}

TEST(BmpWriter, ReadsBackThroughTheReaderAsTheSamePicture)
{
    // At 24 bits, widths 1 to 4 need 1, 2, 3 and 0 padding bytes a row; 257 also needs the second
    // byte of the width field.
    for (int width : {1, 2, 3, 4, 5, 257}) {
        const TBitmap bitmap =
            Picture24(width, 3, [](int x, int y) { return RGB(x * 7, 255 - y * 40, (x * y) & 0xFF); });
        EXPECT_EQ(StorageOf(ReadBmp(WriteBmp(bitmap))), StorageOf(bitmap)) << "width " << width;
    }
    // A picture that went to 8 bits and back: the palette colours survive the trip.
    TBitmap trip = StoredPicture();
    trip.SetPixelFormat(pf8bit);
    trip.SetPixelFormat(pf24bit);
    EXPECT_EQ(StorageOf(ReadBmp(WriteBmp(trip))), StorageOf(trip));
}

TEST(BmpWriter, RefusesAPictureWithNoPixels)
{
    for (auto [w, h] : {std::pair{0, 0}, {0, 3}, {3, 0}})
        ExpectThrowSaying<EInvalidGraphicOperation>([w = w, h = h] { WriteBmp(TBitmap(w, h)); },
                                                    "cannot be written as a BMP");
}

TEST(GimpPalette, ListsEachEntryOnItsLineNamedByItsPosition)
{
    const TPaletteEntry entries[] = {{0, 0, 0}, {255, 128, 7}, {12, 255, 90}};
    EXPECT_EQ(GimpPalette(entries, "格"), "GIMP Palette\n"
                                          "  0   0   0\t格 0\n"
                                          "255 128   7\t格 1\n"
                                          " 12 255  90\t格 2\n");
    const std::string halftone = GimpPalette(kHalftonePalette, "索引");
    EXPECT_EQ(std::count(halftone.begin(), halftone.end(), '\n'), 257);
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(halftone.find("\n 10  10  10\t索引 226\n"), std::string::npos);  // the first grey
    EXPECT_TRUE(halftone.ends_with("\n255 255 255\t索引 255\n"));
}

}  // namespace
