#include "PixelConversion.h"

#include "HalftoneTable.h"
#include "PixelKernels.h"
#include "TWorkerPool.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Bands of whole rows, each of about `pixelsPerBand` pixels, and the calls that run them: on
// the calling thread alone when there would be fewer than kBandsForWorkers bands, or when
// ShareOut says so. `pool()` gives the pool, asked for only when there are enough bands.
template <class PoolFn, class RowsFn>
void InBands(int width, int rows, long pixelsPerBand, const PoolFn& pool, const RowsFn& convertRows)
{
    if (width == 0 || rows == 0)  // no bytes to write, and storage with no address
        return;
    const int rowsPerBand =
        static_cast<int>(std::clamp<long>(pixelsPerBand / std::max(width, 1), 1, std::max(rows, 1)));
    const int bands = (rows + rowsPerBand - 1) / rowsPerBand;
    if (bands < kBandsForWorkers || !ShareOut(bands, pool())) {
        convertRows(0, rows);
        return;
    }
    pool().Run(bands, [&](int band) {
        const int first = band * rowsPerBand;
        convertRows(first, std::min(rows, first + rowsPerBand));
    });
}

// Three placement reads, the cell, the answer: the tables as HalftoneTable.h reads them.
void MatchRowByPlacement(const std::uint8_t* from, std::uint8_t* to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = NearestHalftoneIndex(from[2], from[1], from[0]);
}

// The same answers with the position taken out of the pixel's bytes by PEXT. A pixel read as
// a little-endian word is blue | green << 8 | red << 16, so the top six bits of each channel
// (mask FCFCFC) come out as the cell, r6 << 12 | g6 << 6 | b6, and the low two (mask 030303)
// as the colour in the cell, r2 << 4 | g2 << 2 | b2, just as HalftonePosition places them.
template <int Shift> [[gnu::target("bmi2"), gnu::always_inline]] inline std::uint32_t AnswerByPext(std::uint64_t word)
{
    constexpr std::uint64_t kCell = 0xFCFCFCull << Shift, kInner = 0x030303ull << Shift;
    const auto cell = static_cast<std::uint32_t>(_pext_u64(word, kCell));
    const auto inner = static_cast<std::uint32_t>(_pext_u64(word, kInner));
    return kHalftoneBlocks[kHalftoneCells[cell]][inner];
}

// Two 8-byte reads give four pixels, which saves most of the loads that bound the placement
// form. The second read ends two bytes past the four pixels, so the loop leaves at least one
// pixel after them: no read goes past the row's last pixel.
[[gnu::target("bmi2")]] void MatchRowByPext(const std::uint8_t* from, std::uint8_t* to, int width)
{
    int x = 0;
    for (; x + 4 < width; x += 4, from += 12) {
        std::uint64_t low, high;
        std::memcpy(&low, from, 8);
        std::memcpy(&high, from + 6, 8);
        const std::uint32_t four = AnswerByPext<0>(low) | AnswerByPext<24>(low) << 8 | AnswerByPext<0>(high) << 16 |
                                   AnswerByPext<24>(high) << 24;
        std::memcpy(to + x, &four, 4);
    }
    MatchRowByPlacement(from, to + x, width - x);
}

// PEXT is one fast instruction where it exists, except on AMD's processors before Zen 3, where
// it is microcoded and far slower than the placement tables.
bool HasFastPext()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
}

bool HasVbmi()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
}

// Eight pixels at a time go out in three 8-byte stores. (Left to itself the compiler may turn
// the eight table reads into a vector gather, which is far slower than plain reads.)
void ExpandRowScalar(const std::uint8_t* from, std::uint8_t* to, int width, const TColorTables& tables)
{
    const std::uint32_t* colors = tables.packed;
    int x = 0;
    for (; x + 8 <= width; x += 8, to += 24) {
        const std::uint64_t c0 = colors[from[x]], c1 = colors[from[x + 1]], c2 = colors[from[x + 2]];
        const std::uint64_t c3 = colors[from[x + 3]], c4 = colors[from[x + 4]], c5 = colors[from[x + 5]];
        const std::uint64_t c6 = colors[from[x + 6]], c7 = colors[from[x + 7]];
        const std::uint64_t w0 = c0 | c1 << 24 | c2 << 48;
        const std::uint64_t w1 = c2 >> 16 | c3 << 8 | c4 << 32 | c5 << 56;
        const std::uint64_t w2 = c5 >> 8 | c6 << 16 | c7 << 40;
        std::memcpy(to, &w0, 8);
        std::memcpy(to + 8, &w1, 8);
        std::memcpy(to + 16, &w2, 8);
    }
    for (; x < width; ++x, to += 3) {
        const std::uint32_t color = colors[from[x]];
        to[0] = static_cast<std::uint8_t>(color);
        to[1] = static_cast<std::uint8_t>(color >> 8);
        to[2] = static_cast<std::uint8_t>(color >> 16);
    }
}

// Where the channels' bytes go among the 192 bytes of 64 pixels: byte j of output vector k is
// channel (64k + j) % 3 (blue, green, red) of pixel (64k + j) / 3. Blue and green come from one
// two-table permute (bit 6 of the index picks green), red is merged in by a masked permute.
struct TInterleave {
    alignas(64) std::uint8_t blueGreen[3][64];
    alignas(64) std::uint8_t red[3][64];
    std::uint64_t redMask[3];
};

constexpr TInterleave MakeInterleave()
{
    TInterleave t{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 64; ++j) {
            const int pixel = (64 * k + j) / 3, channel = (64 * k + j) % 3;
            t.blueGreen[k][j] = static_cast<std::uint8_t>(channel == 1 ? pixel | 64 : pixel);
            t.red[k][j] = static_cast<std::uint8_t>(pixel);
            if (channel == 2)
                t.redMask[k] |= std::uint64_t{1} << j;
        }
    return t;
}

constexpr TInterleave kInterleave = MakeInterleave();

// 64 pixels at a time. Each channel's 256-byte table is four vectors; a lookup is two two-table
// permutes (indexes 0-127 and 128-255) and a blend on the index's top bit. Not instrumented by
// AddressSanitizer: its stack for use-after-return checks does not give the vectors the
// function keeps there the 64-byte alignment their stores need. (The tests check the rows'
// bounds themselves.)
[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline, gnu::no_sanitize_address]] inline void
ExpandRowVbmi(const std::uint8_t* from, std::uint8_t* to, int width, const TColorTables& tables,
              const __m512i (&table)[3][4], const __m512i (&blueGreen)[3], const __m512i (&red)[3])
{
    int x = 0;
    for (; x + 64 <= width; x += 64, to += 192) {
        const __m512i indexes = _mm512_loadu_si512(from + x);
        const __mmask64 upper = _mm512_movepi8_mask(indexes);
        __m512i channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(table[c][0], indexes, table[c][1]),
                                                _mm512_permutex2var_epi8(table[c][2], indexes, table[c][3]));
        for (std::ptrdiff_t k = 0; k < 3; ++k) {
            const __m512i blueAndGreen = _mm512_permutex2var_epi8(channel[0], blueGreen[k], channel[1]);
            _mm512_storeu_si512(to + 64 * k,
                                _mm512_mask_permutexvar_epi8(blueAndGreen, kInterleave.redMask[k], red[k], channel[2]));
        }
    }
    ExpandRowScalar(from + x, to, width - x, tables);
}

// The tables stay in registers for the whole run of rows: set up again for each row, they
// would take a quarter of the time of a row as short as the stored picture's.
[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::no_sanitize_address]] void
ExpandRowsVbmi(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride, int width,
               int rows, const TColorTables& tables)
{
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c)
        for (std::ptrdiff_t q = 0; q < 4; ++q)
            table[c][q] = _mm512_loadu_si512(tables.channel[c] + 64 * q);
    __m512i blueGreen[3], red[3];
    for (int k = 0; k < 3; ++k) {
        blueGreen[k] = _mm512_load_si512(kInterleave.blueGreen[k]);
        red[k] = _mm512_load_si512(kInterleave.red[k]);
    }
    for (int y = 0; y < rows; ++y, from += fromStride, to += toStride)
        ExpandRowVbmi(from, to, width, tables, table, blueGreen, red);
}

void ExpandRowsScalar(const std::uint8_t* from, std::size_t fromStride, std::uint8_t* to, std::size_t toStride,
                      int width, int rows, const TColorTables& tables)
{
    for (int y = 0; y < rows; ++y, from += fromStride, to += toStride)
        ExpandRowScalar(from, to, width, tables);
}

// Chosen at first use, not at static initialisation, which may come after another file's.
const std::vector<TRowKernel<TMatchRow>>& MatchKernels()
{
    static const std::vector<TRowKernel<TMatchRow>> kernels = [] {
        std::vector<TRowKernel<TMatchRow>> k;
        if (HasFastPext())
            k.push_back({"pext", MatchRowByPext});
        k.push_back({"placement", MatchRowByPlacement});
        return k;
    }();
    return kernels;
}

const std::vector<TRowKernel<TExpandRow>>& ExpandKernels()
{
    static const std::vector<TRowKernel<TExpandRow>> kernels = [] {
        std::vector<TRowKernel<TExpandRow>> k;
        if (HasVbmi())
            k.push_back({"avx512vbmi", ExpandRowsVbmi});
        k.push_back({"scalar", ExpandRowsScalar});
        return k;
    }();
    return kernels;
}

// Touches every cache line of the halftone tables.
void ReadTablesThrough()
{
    std::uint32_t sum = 0;
    const auto* cells = reinterpret_cast<const std::uint8_t*>(kHalftoneCells);
    for (std::size_t i = 0; i < sizeof kHalftoneCells; i += 64)
        sum += cells[i];
    for (int block = 0; block < kHalftoneBlockCount; ++block)
        sum += kHalftoneBlocks[block][0];
    asm volatile("" : : "r"(sum));  // keeps the reads
}

}  // namespace

std::vector<TRowKernel<TMatchRow>> MatchRowKernels() { return MatchKernels(); }
std::vector<TRowKernel<TExpandRow>> ExpandRowKernels() { return ExpandKernels(); }

static_assert(kWorkersStayAwake == TWorkerPool::kSpin, "small pictures go to the workers only while they spin");

bool ShareOut(int bands, TWorkerPool& pool)
{
    if (bands < kBandsForWorkers)
        return false;
    const bool awake = pool.AskedWithin(kWorkersStayAwake);
    return bands >= kBandsForSleepingWorkers || awake;
}

TWorkerPool& ConversionPool()
{
    static TWorkerPool pool(TWorkerPool::WorkersFor(3), ReadTablesThrough);
    return pool;
}

namespace {

// Bands are runs of storage rows (bottom row first); each row's padding is zeroed after its pixels.
template <class PoolFn> void MatchInBands(TPixelView from, TMutablePixelView to, const PoolFn& pool)
{
    const TMatchRow matchRow = MatchKernels().front().row;
    const std::size_t used = static_cast<std::size_t>(to.Width());
    InBands(to.Width(), to.Height(), kMatchPixelsPerBand, pool, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::uint8_t* row = to.Bits() + y * to.Stride();
            matchRow(from.Bits() + y * from.Stride(), row, to.Width());
            std::memset(row + used, 0, to.Stride() - used);
        }
    });
}

template <class PoolFn>
void ExpandInBands(TPixelView from, TMutablePixelView to, const TColorTables& colors, const PoolFn& pool)
{
    const TExpandRow expandRows = ExpandKernels().front().row;
    const std::size_t used = 3 * static_cast<std::size_t>(to.Width());
    InBands(to.Width(), to.Height(), kExpandPixelsPerBand, pool, [&](int first, int end) {
        expandRows(from.Bits() + first * from.Stride(), from.Stride(), to.Bits() + first * to.Stride(), to.Stride(),
                   to.Width(), end - first, colors);
        for (int y = first; y < end; ++y)
            std::memset(to.Bits() + y * to.Stride() + used, 0, to.Stride() - used);
    });
}

}  // namespace

void MatchToHalftone(TPixelView from, TMutablePixelView to, TWorkerPool& pool)
{
    MatchInBands(from, to, [&]() -> TWorkerPool& { return pool; });
}

void MatchToHalftone(TPixelView from, TMutablePixelView to) { MatchInBands(from, to, ConversionPool); }

void ExpandToColors(TPixelView from, TMutablePixelView to, const TColorTables& colors, TWorkerPool& pool)
{
    ExpandInBands(from, to, colors, [&]() -> TWorkerPool& { return pool; });
}

void ExpandToColors(TPixelView from, TMutablePixelView to, const TColorTables& colors)
{
    ExpandInBands(from, to, colors, ConversionPool);
}
