// The row kernels and the banded conversions, every one this processor can run, held to the
// rule itself: NearestPaletteIndex for the change to 8 bits, the palette colour for 24.
#include "Palette.h"
#include "PixelKernels.h"
#include "TWorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 4096;  // a picture of every colour: 4096 x 4096 pixels

// Pixel (x, y) of the picture of every colour is colour y * 4096 + x, as 0xRRGGBB.
std::uint32_t ColorAt(int x, int y) { return static_cast<std::uint32_t>(y) * kSide + x; }

// The picture's rows, `stride` bytes apart (more than the pixels need, so that the padding is
// there to be read past).
std::vector<std::uint8_t> EveryColorRows(std::size_t stride)
{
    std::vector<std::uint8_t> bytes(stride * kSide, 0xEE);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t c = ColorAt(x, y);
            std::uint8_t* p = bytes.data() + y * stride + 3 * x;
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    return bytes;
}

// The exhaustive search's answer for all 16.7 million colours, worked out once for the suite
// over the machine's cores (about 9 s of one core).
class EveryColour : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        nearest_.resize(std::size_t{1} << 24);
        std::atomic<int> nextRed = 0;
        auto search = [&] {
            for (int r; (r = nextRed++) < 256;)
                for (int g = 0; g < 256; ++g)
                    for (int b = 0; b < 256; ++b)
                        nearest_[r << 16 | g << 8 | b] = NearestPaletteIndex(kHalftonePalette, r, g, b);
        };
        std::vector<std::jthread> threads(std::max(1u, std::thread::hardware_concurrency()));
        for (auto& thread : threads)
            thread = std::jthread(search);
    }
    static void TearDownTestSuite() { nearest_ = {}; }

    // The first pixel of `indexes` (rows `stride` apart) that is not its colour's nearest entry.
    static testing::AssertionResult AllNearest(const std::vector<std::uint8_t>& indexes, std::size_t stride)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const std::uint32_t c = ColorAt(x, y);
                if (indexes[y * stride + x] != nearest_[c])
                    return testing::AssertionFailure()
                           << "colour " << std::hex << c << std::dec << ": " << int(indexes[y * stride + x])
                           << " instead of " << int(nearest_[c]);
            }
        return testing::AssertionSuccess();
    }

    static std::vector<std::uint8_t> nearest_;
};

std::vector<std::uint8_t> EveryColour::nearest_;

TEST_F(EveryColour, EachMatchKernelGivesTheExhaustiveSearchsAnswer)
{
    const std::size_t stride = 3 * kSide;
    const std::vector<std::uint8_t> rows = EveryColorRows(stride);
    for (const auto& kernel : MatchRowKernels()) {
        std::vector<std::uint8_t> indexes(std::size_t{kSide} * kSide);
        for (int y = 0; y < kSide; ++y)
            kernel.row(rows.data() + y * stride, indexes.data() + y * kSide, kSide);
        EXPECT_TRUE(AllNearest(indexes, kSide)) << kernel.name;
    }
}

// Through pools of every size a machine may give, with rows of odd strides: the answers, the
// padding zeroed, nothing written outside the rows.
TEST_F(EveryColour, TheBandedChangeTo8BitsGivesTheExhaustiveSearchsAnswerWithAnyNumberOfWorkers)
{
    const std::size_t fromStride = 3 * kSide + 5, toStride = kSide + 3;
    const std::vector<std::uint8_t> rows = EveryColorRows(fromStride);
    for (int workers : {0, 1, 3, 7}) {
        TWorkerPool pool(workers);
        std::vector<std::uint8_t> indexes(toStride * kSide + 16, 0xAA);
        MatchToHalftone(TPixelView(rows.data(), kSide, kSide, pf24bit, fromStride),
                        TMutablePixelView(indexes.data(), kSide, kSide, pf8bit, toStride), pool);
        EXPECT_TRUE(AllNearest(indexes, toStride)) << workers << " workers";
        for (int y = 0; y < kSide; ++y)
            for (std::size_t i = kSide; i < toStride; ++i)
                ASSERT_EQ(indexes[y * toStride + i], 0) << "padding of row " << y << ", " << workers << " workers";
        EXPECT_TRUE(std::all_of(indexes.end() - 16, indexes.end(), [](std::uint8_t b) { return b == 0xAA; }))
            << workers << " workers";
    }
}

// A palette of 256 random colours.
TPalette RandomPalette(std::uint32_t seed)
{
    std::mt19937 random(seed);
    TPalette palette;
    for (TPaletteEntry& e : palette)
        e = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
    return palette;
}

void ExpectColors(const std::uint8_t* row, const std::uint8_t* indexes, int width, const TPalette& palette,
                  const char* what)
{
    for (int x = 0; x < width; ++x) {
        const TPaletteEntry& e = palette[indexes[x]];
        ASSERT_EQ(TPaletteEntry({row[3 * x + 2], row[3 * x + 1], row[3 * x]}), e)
            << what << ", width " << width << ", pixel " << x;
    }
}

// Every index at every place in a 64-pixel group, every width up to three groups and a bit, runs
// of rows with a gap after each, and not a byte written past a row.
TEST(ExpandRows, EachKernelGivesEveryIndexItsColorAndStopsAtTheRowsEnd)
{
    const TPalette colors = RandomPalette(11);
    const TColorTables tables(colors);
    for (const auto& kernel : ExpandRowKernels()) {
        for (int shift = 0; shift < 64; ++shift) {
            std::vector<std::uint8_t> indexes(320);
            for (int x = 0; x < 320; ++x)
                indexes[x] = static_cast<std::uint8_t>(x + shift);
            std::vector<std::uint8_t> row(3 * 320);
            kernel.row(indexes.data(), 0, row.data(), 0, 320, 1, tables);
            ExpectColors(row.data(), indexes.data(), 320, colors, kernel.name);
        }
        std::mt19937 random(12);
        for (int width = 1; width <= 200; ++width) {
            std::vector<std::uint8_t> indexes(width);
            for (std::uint8_t& i : indexes)
                i = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> row(3 * width + 64, 0xAA);
            kernel.row(indexes.data(), 0, row.data(), 0, width, 1, tables);
            ExpectColors(row.data(), indexes.data(), width, colors, kernel.name);
            ASSERT_TRUE(std::all_of(row.begin() + 3 * width, row.end(), [](std::uint8_t b) { return b == 0xAA; }))
                << kernel.name << ": written past a row of " << width;
        }
        // A run of rows, each with bytes between it and the next that must stay as they are.
        for (int width : {1, 63, 64, 65, 257}) {
            constexpr int kRows = 5;
            const std::size_t fromStride = width + 3, toStride = 3 * width + 5;
            std::vector<std::uint8_t> indexes(kRows * fromStride);
            for (std::uint8_t& i : indexes)
                i = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> rows(kRows * toStride, 0xAA);
            kernel.row(indexes.data(), fromStride, rows.data(), toStride, width, kRows, tables);
            for (int y = 0; y < kRows; ++y) {
                ExpectColors(rows.data() + y * toStride, indexes.data() + y * fromStride, width, colors, kernel.name);
                ASSERT_TRUE(std::all_of(rows.begin() + y * toStride + 3 * width, rows.begin() + (y + 1) * toStride,
                                        [](std::uint8_t b) { return b == 0xAA; }))
                    << kernel.name << ": written between rows " << y << " and " << y + 1 << " of width " << width;
            }
        }
    }
}

TEST(ExpandToColors, GivesEveryPixelItsColorAndZeroPaddingWithAnyNumberOfWorkers)
{
    const TPalette colors = RandomPalette(13);
    const int width = 1021, height = 1030;  // 129 bands: enough to wake the workers even after a pause
    const std::size_t fromStride = 1024, toStride = 3 * width + 1;  // 3064 bytes: one of padding
    std::mt19937 random(14);
    std::vector<std::uint8_t> indexes(fromStride * height);
    for (std::uint8_t& i : indexes)
        i = static_cast<std::uint8_t>(random());
    for (int workers : {0, 1, 3, 7}) {
        TWorkerPool pool(workers);
        std::vector<std::uint8_t> rows(toStride * height, 0xAA);
        ExpandToColors(TPixelView(indexes.data(), width, height, pf8bit, fromStride),
                       TMutablePixelView(rows.data(), width, height, pf24bit, toStride), TColorTables(colors), pool);
        for (int y = 0; y < height; ++y) {
            ExpectColors(rows.data() + y * toStride, indexes.data() + y * fromStride, width, colors, "banded");
            ASSERT_EQ(rows[y * toStride + 3 * width], 0) << "padding of row " << y << ", " << workers << " workers";
        }
    }
}

// The same answers as the placement tables' for colours that the picture of every colour
// holds only once: runs of one colour and colours at the ends of a row.
TEST(MatchRow, EachKernelAgreesWithTheTablesOnRowsOfEveryWidth)
{
    std::mt19937 random(15);
    for (const auto& kernel : MatchRowKernels())
        for (int width = 1; width <= 40; ++width) {
            std::vector<std::uint8_t> pixels(3 * width);
            for (std::uint8_t& b : pixels)
                b = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> indexes(width + 8, 0xAA);
            kernel.row(pixels.data(), indexes.data(), width);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(indexes[x],
                          NearestPaletteIndex(kHalftonePalette, pixels[3 * x + 2], pixels[3 * x + 1], pixels[3 * x]))
                    << kernel.name << ", width " << width << ", pixel " << x;
            ASSERT_TRUE(std::all_of(indexes.begin() + width, indexes.end(), [](std::uint8_t b) { return b == 0xAA; }))
                << kernel.name << ": written past a row of " << width;
        }
}

}  // namespace
