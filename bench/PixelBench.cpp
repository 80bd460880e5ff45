// The pixel paths on the stored picture and on pictures of 16 and 256 times its area, and their
// peers: a memcpy of the picture, Qt's own conversions and pixel set, the exhaustive search per
// pixel, and a loop of plain stores. Each benchmark's argument is the scale.
#include "Bench.h"
#include "QtPicture.h"
#include "Unit1.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>

// Times conversion between 24-bit and 8-bit pictures and per-pixel fills, each beside other ways
// of doing the same work. ScaledPicture and Scaled8Bit supply the inputs; a benchmark that changes
// pixels or format works on its own copy, so the next one finds its input as it was. The 8-bit
// results are flattened to one index per pixel and passed to FartherPixels outside the timed loop,
// which puts this program's, Qt's and the exhaustive search's answers on one measure. The fills
// read the foreground colour through Form1, so the form must exist before they run.
const TBitmap& Scaled8Bit(int scale)
{
    // Each scale is converted on first request and kept until the process ends. A std::map does
    // not move its elements on insertion, so a reference returned for one scale stays valid when
    // another is added.
    static std::map<int, TBitmap> pictures;
    auto it = pictures.find(scale);
    if (it == pictures.end()) {
        TBitmap picture = ScaledPicture(scale);
        picture.SetPixelFormat(pf8bit);
        it = pictures.emplace(scale, std::move(picture)).first;
    }
    return it->second;
}

// Writes rows 0 to H - 2 and leaves the last row as it was; a bitmap one row high is not touched.
// The other fills here keep the same bounds and also read the colour anew for each pixel, so their
// times compare like with like.
void Fill(TBitmap& bitmap)
{
    const int H = bitmap.Height();
    const int W = bitmap.Width();
    for (int y = 0; y < H - 1; ++y)
        for (int x = 0; x < W; ++x)
            bitmap.Canvas().SetPixel(x, y, Form1->ColorGrid1->ForegroundColor());
}

namespace {

// The floor of a per-pixel call: a function the compiler may not inline that stores three bytes.
[[gnu::noinline]] void StorePixel(std::uint8_t* bottomRow, std::size_t stride, int height, int x, int y, TColor color)
{
    // The rows lie bottom-up: y = 0 is the last row in memory. With height 4, stride 12, x = 2 and
    // y = 0 the offset is 3 * 12 + 3 * 2 = 42. y must be below height, or the row number turns
    // negative and wraps in the unsigned product.
    std::uint8_t* pixel = bottomRow + (height - 1 - y) * stride + 3 * static_cast<std::size_t>(x);
    // A 24-bit pixel is stored blue first, then green, then red.
    pixel[0] = GetBValue(color);
    pixel[1] = GetGValue(color);
    pixel[2] = GetRValue(color);
}

}  // namespace

// The seed is fixed and the standard defines mt19937's sequence, so each run measures the same 256
// entries. The casts keep the low eight bits of each draw; nothing prevents two entries from being
// equal.
std::vector<TPaletteEntry> RandomPalette()
{
    std::mt19937 random(2026);
    std::vector<TPaletteEntry> entries(256);
    for (TPaletteEntry& e : entries)
        e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
    return entries;
}

// Needs a 24-bit bitmap, because StorePixel writes three bytes per pixel whatever the format. The
// loops match Fill's, so the gap between the two times is the cost of going through the canvas.
void FillByPlainStores(TBitmap& bitmap)
{
    const int H = bitmap.Height();
    const int W = bitmap.Width();
    std::uint8_t* bottomRow = bitmap.Pixels().Bits();
    for (int y = 0; y < H - 1; ++y)
        for (int x = 0; x < W; ++x)
            StorePixel(bottomRow, bitmap.Stride(), H, x, y, Form1->ColorGrid1->ForegroundColor());
}

namespace {

// The picture as a top-down 32-bit QImage, the form Qt converts from most directly.
QImage AsQImage(const TBitmap& picture)
{
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.ScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.Width(); ++x, p += 3)
            line[x] = qRgb(p[2], p[1], p[0]);
    }
    return image;
}

// Keeps the order of kHalftonePalette, so an index in Qt's output names the same entry as one from
// the program's own conversion and FartherPixels can judge both.
QList<QRgb> HalftoneColorTable()
{
    QList<QRgb> table;
    for (const TPaletteEntry& e : kHalftonePalette) {
        const TColor c = ToColor(e);
        table.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    return table;
}

// Takes Width() bytes from each row, top row first, and so drops the padding at a row's end: a row
// of 5 pixels stored in 8 bytes adds 5. The bitmap must already be 8-bit.
std::vector<std::uint8_t> IndexesOf(const TBitmap& bitmap)
{
    std::vector<std::uint8_t> indexes;
    for (int y = 0; y < bitmap.Height(); ++y)
        indexes.insert(indexes.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    return indexes;
}

// Registers a benchmark at each of kScales.
void AtEveryScale(benchmark::internal::Benchmark* benchmark)
{
    for (const int scale : kScales)
        benchmark->Arg(scale);
}

void Pixels(benchmark::State& state, const TBitmap& picture)
{
    // The cast comes before the multiplication, so the product is formed in double and cannot
    // overflow an int.
    state.counters["pixels"] = static_cast<double>(picture.Width()) * picture.Height();
}

void BM_MemcpyFloor(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    const TPixelView pixels = picture.Pixels();
    const std::size_t size = pixels.ByteCount();
    // Allocated before the loop, so the copying alone is timed; BM_Copy24 includes the allocation.
    std::vector<std::uint8_t> copy(size);
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.Bits(), size);
        benchmark::ClobberMemory();
    }
    Pixels(state, picture);
}
BENCHMARK(BM_MemcpyFloor)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

// A copy of the bitmap, its storage had and given back each time, as a click's copy has it.
void BM_Copy24(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TBitmap copy = picture;
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
    Pixels(state, picture);
}
BENCHMARK(BM_Copy24)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

// SetPixelFormat changes the bitmap in place, so each iteration needs a fresh 24-bit copy, made
// while the clock is paused. Without it, later iterations would start from a bitmap that is
// already 8-bit.
void BM_To8_Table(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = picture;
        state.ResumeTiming();
        bitmap.SetPixelFormat(pf8bit);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    // One more conversion after the timing supplies the indexes to check, since the loop's bitmaps
    // are gone by then.
    TBitmap bitmap = picture;
    bitmap.SetPixelFormat(pf8bit);
    state.counters["farther_px"] = static_cast<double>(FartherPixels(picture, IndexesOf(bitmap)));
    Pixels(state, picture);
}
BENCHMARK(BM_To8_Table)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

// The source image and colour table are built once, outside the timing. The last result outlives
// the loop and is the one checked.
void BM_To8_QtConvertToFormat(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    const QImage source = AsQImage(picture);
    const QList<QRgb> table = HalftoneColorTable();
    QImage converted;
    for (auto _ : state) {
        converted = source.convertToFormat(QImage::Format_Indexed8, table);
        benchmark::DoNotOptimize(converted.constBits());
    }
    std::vector<std::uint8_t> indexes;
    // QImage pads its rows to four bytes, so width() bytes are taken from each, giving the layout
    // of IndexesOf.
    for (int y = 0; y < converted.height(); ++y)
        indexes.insert(indexes.end(), converted.constScanLine(y), converted.constScanLine(y) + converted.width());
    state.counters["farther_px"] = static_cast<double>(FartherPixels(picture, indexes));
    Pixels(state, picture);
}
BENCHMARK(BM_To8_QtConvertToFormat)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

// The exhaustive search per pixel, on the stored picture only (at 256 times its area it would
// take seconds per repetition).
void BM_To8_NaiveExact(benchmark::State& state)
{
    const TBitmap& picture = StoredPicture();
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (auto _ : state) {
        // Starts again at the first index in each iteration; the rows follow one another without
        // padding, as FartherPixels receives them from the other conversions.
        std::uint8_t* to = indexes.data();
        for (int y = 0; y < picture.Height(); ++y) {
            const std::uint8_t* from = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x, from += 3)
                *to++ = NearestPaletteIndex(kHalftonePalette, from[2], from[1], from[0]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["farther_px"] = static_cast<double>(FartherPixels(picture, indexes));
    Pixels(state, picture);
}
BENCHMARK(BM_To8_NaiveExact)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_To24_Palette(benchmark::State& state)
{
    const TBitmap& indexed = Scaled8Bit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion back is in place too, so the shared 8-bit bitmap is copied first, off the
        // clock.
        TBitmap bitmap = indexed;
        state.ResumeTiming();
        bitmap.SetPixelFormat(pf24bit);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    Pixels(state, indexed);
}
BENCHMARK(BM_To24_Palette)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

void BM_To24_QtConvertToFormat(benchmark::State& state)
{
    const TBitmap& indexed = Scaled8Bit(static_cast<int>(state.range(0)));
    const QImage source = ToQImage(indexed);  // Indexed8, the bitmap's halftone palette its colour table
    QImage converted;
    for (auto _ : state) {
        converted = source.convertToFormat(QImage::Format_RGB888);
        benchmark::DoNotOptimize(converted.constBits());
    }
    Pixels(state, indexed);
}
BENCHMARK(BM_To24_QtConvertToFormat)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

void BM_Fill24_Canvas(benchmark::State& state)
{
    // A copy, because Fill overwrites it. Later iterations write the same pixels again, so no
    // reset is needed between them.
    TBitmap bitmap = ScaledPicture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Fill(bitmap);
        benchmark::ClobberMemory();
    }
    Pixels(state, bitmap);
}
BENCHMARK(BM_Fill24_Canvas)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

void BM_Fill8_Canvas(benchmark::State& state)
{
    // Copied from the shared 8-bit bitmap, which BM_To24_Palette and its Qt peer also read.
    TBitmap bitmap = Scaled8Bit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Fill(bitmap);
        benchmark::ClobberMemory();
    }
    Pixels(state, bitmap);
}
BENCHMARK(BM_Fill8_Canvas)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

void BM_Fill24_PlainStores(benchmark::State& state)
{
    TBitmap bitmap = ScaledPicture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FillByPlainStores(bitmap);
        benchmark::ClobberMemory();
    }
    Pixels(state, bitmap);
}
BENCHMARK(BM_Fill24_PlainStores)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

void BM_Fill24_QtSetPixel(benchmark::State& state)
{
    const TBitmap& picture = ScaledPicture(static_cast<int>(state.range(0)));
    // Only the picture's size is used; the image's pixels start uninitialised, and the last row
    // stays so.
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB888);
    const int H = image.height();
    const int W = image.width();
    for (auto _ : state) {
        for (int y = 0; y < H - 1; ++y)
            for (int x = 0; x < W; ++x) {
                const TColor c = Form1->ColorGrid1->ForegroundColor();
                image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        benchmark::DoNotOptimize(image.constBits());
    }
    Pixels(state, picture);
}
BENCHMARK(BM_Fill24_QtSetPixel)->Apply(AtEveryScale)->Unit(benchmark::kMicrosecond);

}  // namespace
