/*
 * Feeds ReadBmp whole files held in memory and checks the pixels it returns or the reason it gives
 * for refusing them. StoredFile hands out a fresh copy of the stored picture's bytes, which a test
 * reads as it is or alters in place, often with Put32; one small file is built by hand. Each
 * Damage entry spoils one copy and gives a piece of the message expected with EInvalidGraphic.
 */
#include "BmpReader.h"

#include "Exceptions.h"
#include "Expect.h"
#include "PixelHelpers.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::vector<std::uint8_t> StoredFile()
{
    const auto bytes = FindResource("portrait.bmp");
    return {bytes.begin(), bytes.end()};
}

// Writes the lowest byte first, as BMP fields are stored, whatever the machine's own order: -306
// is 0xFFFFFECE and goes in as CE FE FF FF. The caller makes sure that four bytes exist at `at`.
void Put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(BmpReader, ReadsTheStoredPicture)
{
    const std::vector<std::uint8_t> file = StoredFile();
    // 54 bytes of headers and 306 rows of 772 bytes; the offsets used in these tests rest on that
    // layout.
    ASSERT_EQ(file.size(), 236286u);
    const TBitmap bitmap = ReadBmp(file);
    EXPECT_EQ(bitmap.Width(), 257);
    EXPECT_EQ(bitmap.Height(), 306);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    for (auto [x, y] : {std::pair{0, 0}, {256, 0}, {0, 305}, {256, 305}})
        EXPECT_EQ(bitmap.PixelColor(x, y), RGB(254, 246, 249)) << x << "," << y;
    // The file's rows are bottom-up too: its first stored row is the picture's bottom row.
    for (int y : {0, 150, 305}) {
        // Picture row y is stored row 305 - y. Only 771 bytes are compared, 257 pixels of 3 bytes,
        // since the last byte of each row is padding.
        const std::uint8_t* stored = file.data() + 54 + (305 - y) * 772;
        EXPECT_TRUE(std::equal(stored, stored + 771, bitmap.ScanLine(y))) << "row " << y;
    }
}

TEST(BmpReader, ReadsTopDownRowsInTheirOrder)
{
    const std::vector<std::uint8_t> bottomUp = StoredFile();
    std::vector<std::uint8_t> topDown = bottomUp;
    // A negative height marks rows stored top-down. The loop also reverses the rows, so both files
    // describe the same picture.
    Put32(topDown, 22, static_cast<std::uint32_t>(-306));
    for (int stored = 0; stored < 306; ++stored)
        std::memcpy(topDown.data() + 54 + stored * 772, bottomUp.data() + 54 + (305 - stored) * 772, 772);
    EXPECT_EQ(StorageOf(ReadBmp(topDown)), StorageOf(ReadBmp(bottomUp)));
}

TEST(BmpReader, ReadsAPaddedOddWidthWithAColorTableGap)
{
    // 3 x 2, pixels after a 16-byte gap (as a colour table would leave).
    std::vector<std::uint8_t> file(54 + 16 + 2 * 12, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 10, 54 + 16);
    Put32(file, 14, 40);
    Put32(file, 18, 3);
    Put32(file, 22, 2);
    file[26] = 1;
    file[28] = 24;
    const std::uint8_t bottom[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::uint8_t top[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The pixels start at 54 + 16 = 70 with the bottom row; the top row follows one 12-byte stride
    // later, at 82. Each row is 9 bytes of colour and 3 of padding.
    std::memcpy(file.data() + 70, bottom, 9);
    std::memcpy(file.data() + 82, top, 9);
    const TBitmap bitmap = ReadBmp(file);
    EXPECT_EQ(bitmap.PixelColor(0, 0), RGB(30, 20, 10));
    EXPECT_EQ(bitmap.PixelColor(2, 1), RGB(9, 8, 7));
}

struct Damage {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and no
    // two entries may share one.
    const char* name;
    void (*apply)(std::vector<std::uint8_t>&);
    const char* says;
};

class DamagedBmp : public testing::TestWithParam<Damage> {};

TEST_P(DamagedBmp, IsRefusedWithAReason)
{
    std::vector<std::uint8_t> file = StoredFile();
    GetParam().apply(file);
    // A fresh copy of exactly the damaged bytes, so a read past them is a sanitizer error.
    const std::vector<std::uint8_t> exact(file.begin(), file.end());
    ExpectThrowSaying<EInvalidGraphic>([&] { ReadBmp(exact); }, GetParam().says);
}

// Several entries sit right at a limit: 53 bytes is one short of the headers, and a height of 307
// needs one row more than the file has. The height 0x80000000 has no positive counterpart in 32
// bits, so it cannot be negated as a top-down height.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBmp,
    testing::Values(Damage{"empty", [](auto& f) { f.clear(); }, "shorter than its headers"},
                    Damage{"headersCut", [](auto& f) { f.resize(53); }, "shorter than its headers"},
                    Damage{"notBM", [](auto& f) { f[0] = 'P'; }, "\"BM\""},
                    Damage{"coreHeader", [](auto& f) { Put32(f, 14, 12); }, "not 40"},
                    Damage{"v5Header", [](auto& f) { Put32(f, 14, 124); }, "not 40"},
                    Damage{"eightBits", [](auto& f) { f[28] = 8; }, "not 24"},
                    Damage{"thirtyTwoBits", [](auto& f) { f[28] = 32; }, "not 24"},
                    Damage{"twoPlanes", [](auto& f) { f[26] = 2; }, "planes"},
                    Damage{"compressed", [](auto& f) { Put32(f, 30, 1); }, "compressed"},
                    Damage{"zeroWidth", [](auto& f) { Put32(f, 18, 0); }, "size"},
                    Damage{"negativeWidth", [](auto& f) { Put32(f, 18, static_cast<std::uint32_t>(-257)); }, "size"},
                    Damage{"zeroHeight", [](auto& f) { Put32(f, 22, 0); }, "size"},
                    Damage{"mostNegativeHeight", [](auto& f) { Put32(f, 22, 0x80000000u); }, "size"},
                    Damage{"hugeWidth", [](auto& f) { Put32(f, 18, 0x7FFFFFFF); }, "size"},
                    Damage{"offsetInsideHeaders", [](auto& f) { Put32(f, 10, 20); }, "inside its headers"},
                    Damage{"offsetPastEnd", [](auto& f) { Put32(f, 10, 0xFFFFFFFF); }, "need"},
                    Damage{"lastByteCut", [](auto& f) { f.pop_back(); }, "need"},
                    Damage{"tallerThanItsBytes", [](auto& f) { Put32(f, 22, 307); }, "need"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
