// The pixel paths on the stored picture, and their peers: a memcpy of the picture, Qt's own
// conversion and pixel set, the exhaustive search per pixel, and a loop of plain stores.
#include "Bench.h"
#include "Unit1.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The picture as a top-down 32-bit QImage, the form Qt converts from most directly.
QImage StoredAsQImage()
{
    const TBitmap& picture = StoredPicture();
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor c = picture.PixelColor(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

QList<QRgb> HalftoneColorTable()
{
    QList<QRgb> table;
    for (const TPaletteEntry& e : kHalftonePalette) {
        const TColor c = ToColor(e);
        table.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
    return table;
}

void BM_MemcpyFloor(benchmark::State& state)
{
    const TBitmap& picture = StoredPicture();
    const TPixelView pixels = picture.Pixels();
    const std::size_t size = pixels.ByteCount();
    std::vector<std::uint8_t> copy(size);
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.Bits(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMicrosecond);

void BM_To8_Table(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = StoredPicture();
        state.ResumeTiming();
        bitmap.SetPixelFormat(pf8bit);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    TBitmap bitmap = StoredPicture();
    bitmap.SetPixelFormat(pf8bit);
    std::vector<std::uint8_t> indexes;
    for (int y = 0; y < bitmap.Height(); ++y)
        indexes.insert(indexes.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width());
    state.counters["farther_px"] = static_cast<double>(FartherPixels(indexes));
}
BENCHMARK(BM_To8_Table)->Unit(benchmark::kMicrosecond);

void BM_To8_QtConvertToFormat(benchmark::State& state)
{
    const QImage source = StoredAsQImage();
    const QList<QRgb> table = HalftoneColorTable();
    QImage converted;
    for (auto _ : state) {
        converted = source.convertToFormat(QImage::Format_Indexed8, table);
        benchmark::DoNotOptimize(converted.constBits());
    }
    std::vector<std::uint8_t> indexes;
    for (int y = 0; y < converted.height(); ++y)
        indexes.insert(indexes.end(), converted.constScanLine(y), converted.constScanLine(y) + converted.width());
    state.counters["farther_px"] = static_cast<double>(FartherPixels(indexes));
}
BENCHMARK(BM_To8_QtConvertToFormat)->Unit(benchmark::kMicrosecond);

void BM_To8_NaiveExact(benchmark::State& state)
{
    const TBitmap& picture = StoredPicture();
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (auto _ : state) {
        std::uint8_t* to = indexes.data();
        for (int y = 0; y < picture.Height(); ++y) {
            const std::uint8_t* from = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x, from += 3)
                *to++ = NearestPaletteIndex(kHalftonePalette, from[2], from[1], from[0]);
        }
        benchmark::ClobberMemory();
    }
    state.counters["farther_px"] = static_cast<double>(FartherPixels(indexes));
}
BENCHMARK(BM_To8_NaiveExact)->Unit(benchmark::kMillisecond);

void BM_To24_Palette(benchmark::State& state)
{
    TBitmap indexed = StoredPicture();
    indexed.SetPixelFormat(pf8bit);
    for (auto _ : state) {
        state.PauseTiming();
        TBitmap bitmap = indexed;
        state.ResumeTiming();
        bitmap.SetPixelFormat(pf24bit);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}
BENCHMARK(BM_To24_Palette)->Unit(benchmark::kMicrosecond);

// The fill's loop as the handler has it, without the repaint: one canvas call per pixel, the
// colour asked of the grid each time.
void Fill(TBitmap& bitmap)
{
    const int H = bitmap.Height();
    const int W = bitmap.Width();
    for (int y = 0; y < H - 1; ++y)
        for (int x = 0; x < W; ++x)
            bitmap.Canvas().SetPixel(x, y, Form1->ColorGrid1->ForegroundColor());
}

void BM_Fill24_Canvas(benchmark::State& state)
{
    TBitmap bitmap = StoredPicture();
    for (auto _ : state) {
        Fill(bitmap);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Fill24_Canvas)->Unit(benchmark::kMicrosecond);

void BM_Fill8_Canvas(benchmark::State& state)
{
    TBitmap bitmap = StoredPicture();
    bitmap.SetPixelFormat(pf8bit);
    for (auto _ : state) {
        Fill(bitmap);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Fill8_Canvas)->Unit(benchmark::kMicrosecond);

// The floor of a per-pixel call: a function the compiler may not inline that stores three bytes.
[[gnu::noinline]] void StorePixel(std::uint8_t* bottomRow, std::size_t stride, int height, int x, int y, TColor color)
{
    std::uint8_t* pixel = bottomRow + (height - 1 - y) * stride + 3 * static_cast<std::size_t>(x);
    pixel[0] = GetBValue(color);
    pixel[1] = GetGValue(color);
    pixel[2] = GetRValue(color);
}

void BM_Fill24_PlainStores(benchmark::State& state)
{
    TBitmap bitmap = StoredPicture();
    const int H = bitmap.Height();
    const int W = bitmap.Width();
    std::uint8_t* bottomRow = bitmap.Pixels().Bits();
    for (auto _ : state) {
        for (int y = 0; y < H - 1; ++y)
            for (int x = 0; x < W; ++x)
                StorePixel(bottomRow, bitmap.Stride(), H, x, y, Form1->ColorGrid1->ForegroundColor());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Fill24_PlainStores)->Unit(benchmark::kMicrosecond);

void BM_Fill24_QtSetPixel(benchmark::State& state)
{
    QImage image(StoredPicture().Width(), StoredPicture().Height(), QImage::Format_RGB888);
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
}
BENCHMARK(BM_Fill24_QtSetPixel)->Unit(benchmark::kMicrosecond);

}  // namespace
