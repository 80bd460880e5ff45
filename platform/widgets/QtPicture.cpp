#include "QtPicture.h"

#include "PixelConversion.h"
#include "TWorkerPool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

QImage ToQImage(const TBitmap& bitmap)
{
    const TPixelView pixels = bitmap.Pixels();
    if (pixels.Width() == 0 || pixels.Height() == 0)
        return {};
    const bool indexed = pixels.Format() == pf8bit;
    QImage view(pixels.Bits(), pixels.Width(), pixels.Height(), static_cast<qsizetype>(pixels.Stride()),
                indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (indexed) {
        QList<QRgb> colors;
        colors.reserve(256);
        for (int i = 0; i < 256; ++i) {
            const TColor color = bitmap.PaletteColor(i);
            colors.push_back(qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
        }
        view.setColorTable(colors);
    }
    // The bitmap's rows run bottom-up, so a view of its storage is upside down; mirroring it
    // makes the top-down copy.
    return view.mirrored(false, true);
}

namespace {

// Block i of `parts` over `size` picture pixels covers from[i] to from[i + 1] - 1: at least one
// pixel each when parts <= size.
std::vector<int> Cuts(int size, int parts)
{
    std::vector<int> from(static_cast<std::size_t>(parts) + 1);
    for (int i = 0; i <= parts; ++i)
        from[static_cast<std::size_t>(i)] = static_cast<int>(std::int64_t{i} * size / parts);
    return from;
}

// sums[k] += bytes[k] for k < count: sixteen bytes at a time, widened to 32 bits (SSE2, which
// every x86-64 processor has), the rest one by one; elsewhere all one by one.
void AddBytes(const std::uint8_t* bytes, std::uint32_t* sums, std::size_t count)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
        const __m128i low = _mm_unpacklo_epi8(in, zero), high = _mm_unpackhi_epi8(in, zero);
        const __m128i wide[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                 _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (std::size_t part = 0; part < 4; ++part) {
            auto* at = reinterpret_cast<__m128i*>(sums + k + 4 * part);
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), wide[part]));
        }
    }
#endif
    for (; k < count; ++k)
        sums[k] += bytes[k];
}

void AddBytes(const std::uint8_t* bytes, std::uint64_t* sums, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        sums[k] += bytes[k];
}

// A reduction's rows of blocks, each summed into per-column sums (blue, green, red for each
// picture column) row by row, then each block's columns added up. `Sum` holds the sum of a whole
// block plus half its count.
template <class Sum> class TReduction {
public:
    TReduction(const TBitmap& bitmap, QImage& reduced)
        : pixels_(bitmap.Pixels()), colors_(bitmap.Palette()), out_(reduced.bits()), outStride_(reduced.bytesPerLine()),
          columns_(Cuts(pixels_.Width(), reduced.width())), rows_(Cuts(pixels_.Height(), reduced.height()))
    {
    }

    // Rows of blocks `first` to `end` - 1; several bands may be reduced at once. Throws
    // std::bad_alloc when its sums' storage cannot be had.
    void Reduce(int first, int end) const
    {
        const int width = pixels_.Width();
        std::vector<Sum> sums(3 * static_cast<std::size_t>(width));
        for (int j = first; j < end; ++j) {
            std::fill(sums.begin(), sums.end(), Sum{0});
            for (int y = rows_[j]; y < rows_[j + 1]; ++y)
                AddRow(pixels_.Row(y), sums.data(), width);
            auto* out = reinterpret_cast<QRgb*>(out_ + j * outStride_);
            const Sum blockRows = static_cast<Sum>(rows_[j + 1] - rows_[j]);
            for (std::size_t i = 0; i + 1 < columns_.size(); ++i) {
                const int from = columns_[i], to = columns_[i + 1];
                Sum blue = 0, green = 0, red = 0;
                const Sum* end = sums.data() + 3 * static_cast<std::size_t>(to);
                for (const Sum* column = sums.data() + 3 * static_cast<std::size_t>(from); column != end; column += 3) {
                    blue += column[0];
                    green += column[1];
                    red += column[2];
                }
                const Sum count = blockRows * static_cast<Sum>(to - from);
                const auto mean = [count](Sum total) { return static_cast<int>((total + count / 2) / count); };
                out[i] = qRgb(mean(red), mean(green), mean(blue));
            }
        }
    }

    int Height() const { return static_cast<int>(rows_.size()) - 1; }

private:
    // One picture row into the column sums: a run over the row's bytes at 24 bits, through the
    // palette's channel tables at 8.
    void AddRow(const std::uint8_t* row, Sum* sums, int width) const
    {
        if (pixels_.Format() == pf8bit) {
            for (int x = 0; x < width; ++x, sums += 3) {
                const std::uint8_t index = row[x];
                sums[0] += colors_.channel[0][index];
                sums[1] += colors_.channel[1][index];
                sums[2] += colors_.channel[2][index];
            }
        } else {
            AddBytes(row, sums, 3 * static_cast<std::size_t>(width));
        }
    }

    TPixelView pixels_;
    TColorTables colors_;
    // The result's rows, taken once: QImage::scanLine is no call for several threads at once.
    std::uint8_t* out_;
    qsizetype outStride_;
    std::vector<int> columns_, rows_;
};

// Runs `reduction` in bands of rows of blocks of about kExpandPixelsPerBand picture pixels each,
// over the pool `poolFor(bands)` gives for that many bands, or on this thread when it gives none.
// False when a band's storage could not be had.
template <class Sum, class PoolFor>
bool ReduceInBands(const TReduction<Sum>& reduction, std::int64_t pixelsPerBlockRow, const PoolFor& poolFor)
{
    const int height = reduction.Height();
    const int rowsPerBand = static_cast<int>(
        std::clamp<std::int64_t>(kExpandPixelsPerBand / std::max<std::int64_t>(pixelsPerBlockRow, 1), 1, height));
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    TWorkerPool* pool = bands > 1 ? poolFor(bands) : nullptr;
    if (!pool) {
        reduction.Reduce(0, height);
        return true;
    }
    // A part must not throw: a band that fails says so, and the whole reduction fails.
    std::atomic<bool> failed{false};
    pool->Run(bands, [&](int band) {
        const int first = band * rowsPerBand;
        try {
            reduction.Reduce(first, std::min(height, first + rowsPerBand));
        } catch (const std::bad_alloc&) {
            failed.store(true, std::memory_order_relaxed);
        }
    });
    return !failed.load(std::memory_order_relaxed);
}

template <class PoolFor> QImage Reduced(const TBitmap& bitmap, int width, int height, const PoolFor& poolFor)
{
    const TPixelView pixels = bitmap.Pixels();
    const int W = pixels.Width(), H = pixels.Height();
    if (W == 0 || H == 0 || width <= 0 || height <= 0 || width > W || height > H)
        return {};
    QImage reduced(width, height, QImage::Format_RGB32);
    if (reduced.isNull())
        return {};
    // A block's sum plus half its count is below 256 times its count: 32 bits serve for blocks
    // of up to 2^24 pixels, 64 for any picture storage can hold. Blocks are this wide or one
    // less, and as high or one less.
    const std::int64_t blockWidth = (W + width - 1) / width, blockHeight = (H + height - 1) / height;
    const std::int64_t pixelsPerBlockRow = W * blockHeight;
    try {
        const bool done = blockWidth * blockHeight <= std::int64_t{1} << 24
                              ? ReduceInBands(TReduction<std::uint32_t>(bitmap, reduced), pixelsPerBlockRow, poolFor)
                              : ReduceInBands(TReduction<std::uint64_t>(bitmap, reduced), pixelsPerBlockRow, poolFor);
        return done ? reduced : QImage();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

QImage ToQImageAveraged(const TBitmap& bitmap, int width, int height)
{
    // The pool is asked for only when there is enough work to share out.
    return Reduced(bitmap, width, height, [](int bands) {
        return bands >= kBandsForWorkers && ShareOut(bands, ConversionPool()) ? &ConversionPool() : nullptr;
    });
}

QImage ToQImageAveraged(const TBitmap& bitmap, int width, int height, TWorkerPool& pool)
{
    return Reduced(bitmap, width, height, [&pool](int) { return &pool; });
}
