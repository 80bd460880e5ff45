// The nearest-colour engine for any palette: preparing its tables for palettes of different
// difficulty, and matching the stored picture and its 16x and 256x tilings with it beside the
// halftone palette's build-time tables, both on the conversion pool into the same storage.
#include "Bench.h"
#include "PaletteMatcher.h"
#include "TWorkerPool.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// 256 colours in eight tight clusters: many entries stay candidates over large parts of the cube.
std::vector<TPaletteEntry> ClusteredPalette()
{
    std::mt19937 random(7);
    std::vector<TPaletteEntry> entries;
    for (int cluster = 0; cluster < 8; ++cluster) {
        const int r = 30 + static_cast<int>(random() % 196), g = 30 + static_cast<int>(random() % 196),
                  b = 30 + static_cast<int>(random() % 196);
        for (int i = 0; i < 32; ++i)
            entries.push_back({static_cast<std::uint8_t>(r + random() % 9 - 4),
                               static_cast<std::uint8_t>(g + random() % 9 - 4),
                               static_cast<std::uint8_t>(b + random() % 9 - 4)});
    }
    return entries;
}

std::vector<TPaletteEntry> GreyPalette()
{
    std::vector<TPaletteEntry> entries;
    entries.reserve(256);
    for (int i = 0; i < 256; ++i)
        entries.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
    return entries;
}

std::vector<TPaletteEntry> HalftoneEntries() { return {kHalftonePalette.begin(), kHalftonePalette.end()}; }

const std::vector<TPaletteEntry>& PaletteNumber(int n)
{
    static const std::vector<TPaletteEntry> palettes[] = {HalftoneEntries(), RandomPalette(), GreyPalette(),
                                                          ClusteredPalette()};
    return palettes[n];
}

void BM_Palette_Prepare(benchmark::State& state)
{
    const std::vector<TPaletteEntry>& entries = PaletteNumber(static_cast<int>(state.range(0)));
    int mixed = 0;
    for (auto _ : state) {
        const TPaletteMatcher matcher(entries);
        mixed = matcher.MixedCells();
        benchmark::DoNotOptimize(&matcher);
    }
    state.counters["mixed_cells"] = mixed;
}
// 0 halftone, 1 random, 2 greys, 3 clustered.
BENCHMARK(BM_Palette_Prepare)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same on the conversion pool (the calling thread and up to three workers).
void BM_Palette_PrepareOnPool(benchmark::State& state)
{
    const std::vector<TPaletteEntry>& entries = PaletteNumber(static_cast<int>(state.range(0)));
    TWorkerPool& pool = ConversionPool();
    for (auto _ : state) {
        const TPaletteMatcher matcher(entries, pool);
        benchmark::DoNotOptimize(&matcher);
    }
    state.counters["workers"] = pool.Workers();
}
BENCHMARK(BM_Palette_PrepareOnPool)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Storage for the 8-bit result, the same for both paths.
struct TTarget {
    explicit TTarget(const TBitmap& picture)
        : stride(BytesPerRow(picture.Width(), pf8bit)), bytes(stride * static_cast<std::size_t>(picture.Height()))
    {
    }
    TMutablePixelView View(const TBitmap& picture)
    {
        return {bytes.data(), picture.Width(), picture.Height(), pf8bit, stride};
    }
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
};

void PixelsOf(benchmark::State& state, const TBitmap& picture)
{
    state.counters["pixels"] = static_cast<double>(picture.Width()) * picture.Height();
    state.counters["ns_per_px"] =
        benchmark::Counter(static_cast<double>(picture.Width()) * picture.Height(),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Palette_MatchHalftoneTables(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    TTarget target(picture);
    for (auto _ : state) {
        MatchToHalftone(picture.Pixels(), target.View(picture), ConversionPool());
        benchmark::ClobberMemory();
    }
    PixelsOf(state, picture);
}
BENCHMARK(BM_Palette_MatchHalftoneTables)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Arguments: the scale, the palette (as for BM_Palette_Prepare). wrong_px counts the pixels whose
// index is not the exhaustive search's.
void BM_Palette_Match(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    const std::vector<TPaletteEntry>& entries = PaletteNumber(static_cast<int>(state.range(1)));
    const TPaletteMatcher matcher(entries);
    TTarget target(picture);
    for (auto _ : state) {
        matcher.Match(picture.Pixels(), target.View(picture), ConversionPool());
        benchmark::ClobberMemory();
    }
    long wrong = 0;
    if (state.range(0) == 1)
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
                wrong += target.View(picture).Row(y)[x] != NearestEntryIndex(entries, p[2], p[1], p[0]);
            }
    state.counters["wrong_px"] = static_cast<double>(wrong);
    PixelsOf(state, picture);
}
BENCHMARK(BM_Palette_Match)->ArgsProduct({{1, 16, 256}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
