// TPaletteMatcher held to the exhaustive rule: over every colour for palettes chosen to be hard
// for its distance bounds (suite PaletteMatcherEveryColour), and on sampled colours, pictures
// and the errors (suite PaletteMatcher).
#include "PaletteMatcher.h"

#include "Exceptions.h"
#include "HalftoneTable.h"
#include "HardPalettes.h"
#include "PixelHelpers.h"
#include "TWorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TNamedPalette {
    const char* name;
    TEntries entries;
};

void PrintTo(const TNamedPalette& palette, std::ostream* out) { *out << palette.name; }

const std::vector<TNamedPalette>& HardPalettes()
{
    static const std::vector<TNamedPalette> palettes = {
        {"Random256", RandomPalette(256, 1)},
        {"Random17", RandomPalette(17, 2)},
        {"Greys", Greys()},
        {"Clustered", Clustered()},
        {"RepeatsAndTies", RepeatsAndTies()},
        // Black and 254 grey tie wherever the channels sum to 381.
        {"TwoThatTie", {Entry(0, 0, 0), Entry(254, 254, 254)}},
        {"OneEntry", {Entry(200, 30, 90)}},
        {"Halftone", TEntries(kHalftonePalette.begin(), kHalftonePalette.end())},
    };
    return palettes;
}

// The exhaustive search's answers for the 256 colours (red, green, 0..255), the entries tried
// in order over all 256 blue values at once, so that the loop is one the compiler vectorises.
void ExhaustiveRow(const TEntries& entries, int red, int green, std::uint8_t* answers)
{
    int best[256], index[256];
    std::fill_n(best, 256, 1 << 30);
    std::fill_n(index, 256, 0);
    for (int j = 0; j < static_cast<int>(entries.size()); ++j) {
        const int dr = entries[j].peRed - red, dg = entries[j].peGreen - green;
        const int base = dr * dr + dg * dg, pb = entries[j].peBlue;
        for (int b = 0; b < 256; ++b) {
            const int d = base + (b - pb) * (b - pb);
            const bool nearer = d < best[b];  // strict: a tie keeps the lower index
            best[b] = nearer ? d : best[b];
            index[b] = nearer ? j : index[b];
        }
    }
    for (int b = 0; b < 256; ++b)
        answers[b] = static_cast<std::uint8_t>(index[b]);
}

class PaletteMatcherEveryColour : public testing::TestWithParam<TNamedPalette> {};

// Every colour, through Nearest (of tables made alone, on a pool and by each cell search) and
// each row kernel, against the exhaustive search; the red values are shared out among a few
// cores.
TEST_P(PaletteMatcherEveryColour, GivesTheExhaustiveSearchsAnswer)
{
    const TEntries& entries = GetParam().entries;
    const TPaletteMatcher matcher(entries);
    TWorkerPool pool(3);
    const TPaletteMatcher onPool(entries, pool);
    std::vector<TPaletteMatcher> bySearch;  // the tables made by each cell search but the first
    for (int search = 1; search < static_cast<int>(TPaletteMatcher::CellSearchNames().size()); ++search)
        bySearch.push_back(TPaletteMatcher::WithCellSearch(entries, search));
    const auto kernels = TPaletteMatcher::RowKernels();
    // The halftone palette's answers are also its build-time tables' answers.
    const bool halftone = std::equal(entries.begin(), entries.end(), kHalftonePalette.begin(), kHalftonePalette.end());
    std::atomic<int> nextRed = 0;
    std::atomic<long> wrong = 0;
    std::atomic<std::uint32_t> firstWrong = 0;
    auto check = [&] {
        std::uint8_t expected[256], row[3 * 256], matched[256];
        for (int r; (r = nextRed++) < 256;)
            for (int g = 0; g < 256; ++g) {
                ExhaustiveRow(entries, r, g, expected);
                for (int b = 0; b < 256; ++b) {
                    row[3 * b] = static_cast<std::uint8_t>(b);
                    row[3 * b + 1] = static_cast<std::uint8_t>(g);
                    row[3 * b + 2] = static_cast<std::uint8_t>(r);
                }
                auto note = [&](int b) {
                    if (wrong++ == 0)
                        firstWrong = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
                };
                for (int b = 0; b < 256; ++b)
                    if (matcher.Nearest(r, g, b) != expected[b] || onPool.Nearest(r, g, b) != expected[b] ||
                        (halftone && NearestHalftoneIndex(r, g, b) != expected[b]) ||
                        std::any_of(bySearch.begin(), bySearch.end(),
                                    [&](const TPaletteMatcher& m) { return m.Nearest(r, g, b) != expected[b]; }))
                        note(b);
                for (const auto& kernel : kernels) {
                    kernel.row(matcher, row, matched, 256);
                    for (int b = 0; b < 256; ++b)
                        if (matched[b] != expected[b])
                            note(b);
                }
            }
    };
    std::vector<std::jthread> workers(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (auto& worker : workers)
        worker = std::jthread(check);
    workers.clear();
    const std::uint32_t c = firstWrong;
    EXPECT_EQ(wrong, 0) << "first wrong colour (" << (c >> 16) << "," << (c >> 8 & 255) << "," << (c & 255) << ")";
}

INSTANTIATE_TEST_SUITE_P(HardPalettes, PaletteMatcherEveryColour, testing::ValuesIn(HardPalettes()),
                         [](const testing::TestParamInfo<TNamedPalette>& info) { return info.param.name; });

TEST(PaletteMatcher, RefusesNoEntriesAndMoreThan256)
{
    for (const std::size_t count : {std::size_t{0}, std::size_t{257}}) {
        const TEntries entries(count, Entry(1, 2, 3));
        try {
            const TPaletteMatcher matcher(entries);
            ADD_FAILURE() << count << " entries were taken";
        } catch (const EInvalidOperation& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(count)), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(TPaletteMatcher(TEntries(256, Entry(1, 2, 3))).Size(), 256);
}

// Random colours and each cell's corners, where the bounds are least tight, against the rule.
TEST(PaletteMatcher, GivesTheExhaustiveSearchsAnswerOnSampledColours)
{
    std::mt19937 random(3);
    std::vector<TPaletteEntry> colours;
    colours.reserve(20000 + 2 * 2000);
    for (int i = 0; i < 20000; ++i)
        colours.push_back(Entry(static_cast<int>(random() & 255), static_cast<int>(random() & 255),
                                static_cast<int>(random() & 255)));
    for (int i = 0; i < 2000; ++i) {
        const int r = static_cast<int>(random() & 252), g = static_cast<int>(random() & 252),
                  b = static_cast<int>(random() & 252);
        colours.push_back(Entry(r, g, b));
        colours.push_back(Entry(r + 3, g + 3, b + 3));
    }
    for (const TNamedPalette& palette : HardPalettes()) {
        const TPaletteMatcher matcher(palette.entries);
        for (const TPaletteEntry& c : colours)
            ASSERT_EQ(matcher.Nearest(c.peRed, c.peGreen, c.peBlue),
                      NearestEntryIndex(palette.entries, c.peRed, c.peGreen, c.peBlue))
                << palette.name << " (" << int(c.peRed) << "," << int(c.peGreen) << "," << int(c.peBlue) << ")";
    }
}

TEST(PaletteMatcher, TheRuleForAListIsTheRuleForTheHalftonePalette)
{
    std::mt19937 random(4);
    for (int i = 0; i < 20000; ++i) {
        const int r = static_cast<int>(random() & 255), g = static_cast<int>(random() & 255),
                  b = static_cast<int>(random() & 255);
        ASSERT_EQ(NearestEntryIndex(kHalftonePalette, r, g, b), NearestPaletteIndex(kHalftonePalette, r, g, b));
    }
    // Exact ties and repeats: the lowest index.
    EXPECT_EQ(NearestEntryIndex(TEntries{Entry(0, 0, 0), Entry(2, 0, 0)}, 1, 0, 0), 0);
    EXPECT_EQ(NearestEntryIndex(TEntries{Entry(9, 9, 9), Entry(2, 0, 0), Entry(0, 0, 0)}, 1, 0, 0), 1);
    EXPECT_EQ(NearestEntryIndex(TEntries{Entry(9, 9, 9), Entry(5, 5, 5), Entry(5, 5, 5)}, 6, 6, 6), 1);
}

TEST(PaletteMatcher, OneEntryIsEveryColoursAnswer)
{
    const TPaletteMatcher matcher(TEntries{Entry(10, 200, 30)});
    for (int c = 0; c < 256; c += 5) {
        EXPECT_EQ(matcher.Nearest(c, 255 - c, c / 2), 0);
        EXPECT_EQ(matcher.Nearest(255, 0, c), 0);
    }
    EXPECT_EQ(matcher.MixedCells(), 0);
}

// Each kernel on rows of every short width and a long one, with guard bytes after the pixels
// read and written, and the last pixel at the end of its allocation.
TEST(PaletteMatcher, EachRowKernelMatchesEveryPixelAndKeepsWithinTheRow)
{
    const TEntries entries = RandomPalette(256, 9);
    const TPaletteMatcher matcher(entries);
    std::mt19937 random(8);
    for (const auto& kernel : TPaletteMatcher::RowKernels())
        for (const int width : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1021}) {
            std::vector<std::uint8_t> from(3 * static_cast<std::size_t>(width));
            for (std::uint8_t& byte : from)
                byte = static_cast<std::uint8_t>(random());
            std::vector<std::uint8_t> to(static_cast<std::size_t>(width) + 4, 0xEE);
            kernel.row(matcher, from.data(), to.data(), width);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(to[x], NearestEntryIndex(entries, from[3 * x + 2], from[3 * x + 1], from[3 * x]))
                    << kernel.name << " width " << width << " pixel " << x;
            for (int x = width; x < width + 4; ++x)
                EXPECT_EQ(to[x], 0xEE) << kernel.name << " wrote past a row of " << width;
        }
}

// A picture of an odd width (rows padded) turned to indexes with no workers and with three,
// small enough for the calling thread alone and large enough to be banded.
TEST(PaletteMatcher, MatchGivesEveryPixelItsNearestEntryAndZeroPadding)
{
    const TEntries entries = Clustered();
    TWorkerPool none(0), three(3);
    const TPaletteMatcher matcher(entries, three);
    std::mt19937 random(12);
    for (const auto& [width, height] :
         {std::pair{37, 23}, std::pair{1021, 263}})  // 1 band; 132, enough to wake the workers
        for (TWorkerPool* pool : {&none, &three}) {
            const TBitmap picture =
                Picture24(width, height, [&](int, int) { return static_cast<TColor>(random() & 0xFFFFFF); });
            TBitmap indexes(width, height, pf8bit);
            TMutablePixelView to = indexes.Pixels();
            std::fill_n(to.Bits(), to.ByteCount(), std::uint8_t{0xEE});
            matcher.Match(picture.Pixels(), to, *pool);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = to.Row(y);
                for (int x = 0; x < width; ++x) {
                    const TColor c = picture.PixelColor(x, y);
                    ASSERT_EQ(row[x], NearestEntryIndex(entries, GetRValue(c), GetGValue(c), GetBValue(c)))
                        << width << " x " << height << " pixel " << x << "," << y;
                }
                for (std::size_t x = width; x < to.Stride(); ++x)
                    ASSERT_EQ(row[x], 0) << "padding of row " << y;
            }
        }
}

}  // namespace
