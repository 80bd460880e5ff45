#include "PaletteMatcher.h"

#include "Exceptions.h"
#include "TWorkerPool.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// The palette's distinct colours, each with the index of its first entry, in the entries'
// order: a later repeat can never be the answer, so it is left out of every search.
struct TDistinct {
    int count = 0;
    int channel[3][256];  // red, green, blue
    std::uint8_t index[256];
};

TDistinct DistinctColours(std::span<const TPaletteEntry> entries)
{
    TDistinct d;
    bool seen[1 << 15] = {};  // a first filter on 15 bits of the colour; a hit is confirmed below
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TPaletteEntry& e = entries[i];
        const unsigned key = (e.peRed >> 3) << 10 | (e.peGreen >> 3) << 5 | e.peBlue >> 3;
        bool repeat = false;
        if (seen[key])
            for (int j = 0; j < d.count && !repeat; ++j)
                repeat = d.channel[0][j] == e.peRed && d.channel[1][j] == e.peGreen && d.channel[2][j] == e.peBlue;
        if (repeat)
            continue;
        seen[key] = true;
        d.channel[0][d.count] = e.peRed;
        d.channel[1][d.count] = e.peGreen;
        d.channel[2][d.count] = e.peBlue;
        d.index[d.count] = static_cast<std::uint8_t>(i);
        ++d.count;
    }
    return d;
}

// One cell's search: for each candidate (in index order), its distance from the cell's first
// colour less the least of them, twice the first colour less the candidate per channel, and its
// entry's index. With these a candidate's distance from the colour at offset (dr, dg, db) in the
// cell, less a part common to all candidates, is offset + dr * twice[0] + dg * twice[1] +
// db * twice[2], within 16 bits whenever the offsets are below kMostOffset.
struct TCellSearch {
    int count;
    std::int16_t offset[256];
    std::int16_t twice[3][256];
    std::int16_t index[256];
};

// |twice| <= 510 and the cell's offsets are at most 3, so the sum stays below 32,767 with this
// margin. Distance bounds keep the candidates' offsets far lower (below about 9,300) for any
// palette; a cell beyond it would be searched in 32 bits.
constexpr int kMostOffset = 32767 - 3 * 3 * 510;

// A cell's 64 colours in the order of their table positions: red's two low bits, green's, blue's.
struct TCellLanes {
    alignas(64) std::int16_t step[3][64];
};
constexpr TCellLanes MakeCellLanes()
{
    TCellLanes lanes{};
    for (int lane = 0; lane < 64; ++lane) {
        lanes.step[0][lane] = static_cast<std::int16_t>(lane >> 4);
        lanes.step[1][lane] = static_cast<std::int16_t>(lane >> 2 & 3);
        lanes.step[2][lane] = static_cast<std::int16_t>(lane & 3);
    }
    return lanes;
}
constexpr TCellLanes kCellLanes = MakeCellLanes();

// 32 lanes of 16 bits; the compiler maps them onto whatever vectors the function's target has.
using TLanes = std::int16_t __attribute__((vector_size(64)));

// The 64 answers, in two halves of 32 lanes: each candidate's distances, kept where they are
// strictly below the best so far, so that the lowest index wins a tie.
[[gnu::always_inline]] inline void SearchCellBody(const TCellSearch& search, std::uint8_t* answers)
{
    for (int half = 0; half < 2; ++half) {
        TLanes step[3];
        for (int c = 0; c < 3; ++c)
            std::memcpy(&step[c], kCellLanes.step[c] + std::ptrdiff_t{32} * half, sizeof(TLanes));
        TLanes best = step[0] * search.twice[0][0] + step[1] * search.twice[1][0] + step[2] * search.twice[2][0] +
                      search.offset[0];
        TLanes index = TLanes{} + search.index[0];
        for (int i = 1; i < search.count; ++i) {
            const TLanes distance = step[0] * search.twice[0][i] + step[1] * search.twice[1][i] +
                                    step[2] * search.twice[2][i] + search.offset[i];
            const TLanes nearer = distance < best;
            best = (distance & nearer) | (best & ~nearer);
            index = ((TLanes{} + search.index[i]) & nearer) | (index & ~nearer);
        }
        for (int lane = 0; lane < 32; ++lane)
            answers[32 * half + lane] = static_cast<std::uint8_t>(index[lane]);
    }
}

// Not instrumented by AddressSanitizer: its stack for use-after-return checks does not give
// the vectors these functions keep there the alignment their loads and stores need. They read
// and write only `search` and the 64 answers.
[[gnu::target("avx512f,avx512bw"), gnu::no_sanitize_address]] void SearchCellAvx512(const TCellSearch& search,
                                                                                    std::uint8_t* answers)
{
    SearchCellBody(search, answers);
}
[[gnu::target("avx2"), gnu::no_sanitize_address]] void SearchCellAvx2(const TCellSearch& search, std::uint8_t* answers)
{
    SearchCellBody(search, answers);
}
[[gnu::no_sanitize_address]] void SearchCellPlain(const TCellSearch& search, std::uint8_t* answers)
{
    SearchCellBody(search, answers);
}

using TSearchCell = void (*)(const TCellSearch&, std::uint8_t*);

// The searches this processor can run, the fastest first.
const std::vector<TRowKernel<TSearchCell>>& CellSearches()
{
    static const std::vector<TRowKernel<TSearchCell>> searches = [] {
        __builtin_cpu_init();
        std::vector<TRowKernel<TSearchCell>> k;
        if (__builtin_cpu_supports("avx512bw"))
            k.push_back({"avx512bw", SearchCellAvx512});
        if (__builtin_cpu_supports("avx2"))
            k.push_back({"avx2", SearchCellAvx2});
        k.push_back({"plain", SearchCellPlain});
        return k;
    }();
    return searches;
}

int Square(int v) { return v * v; }

// A part of the cube left for later, with the distinct colours (positions in TDistinct,
// ascending) that can be nearest to one of its colours.
struct TPendingPart {
    int origin[3];
    int count;
    std::uint8_t candidates[256];
};

// Fills the tables by cutting the cube in eight, down to single cells. Parts of side
// `pendingSide` are only listed in `pending`, when given, to be built by other builders.
class TBuilder {
public:
    TBuilder(const TDistinct& colours, std::uint32_t* cells, std::uint8_t* blocks, std::uint32_t firstBlock,
             TSearchCell searchCell)
        : colours_(colours), cells_(cells), blocks_(blocks), nextBlock_(firstBlock), searchCell_(searchCell)
    {
    }

    void ListPartsOf(int side, std::vector<TPendingPart>* pending)
    {
        pendingSide_ = side;
        pending_ = pending;
    }

    int MixedCells() const { return mixedCells_; }

    // The part of side `side` from (red, green, blue), whose nearest colour is always one of
    // the `count` distinct colours `candidates` (positions in colours_, ascending).
    void Part(int red, int green, int blue, int side, const std::uint8_t* candidates, int count)
    {
        if (count == 1) {
            Fill(red, green, blue, side, 64u * colours_.index[candidates[0]]);
            return;
        }
        if (side == pendingSide_) {
            TPendingPart& part = pending_->emplace_back();
            part = {{red, green, blue}, count, {}};
            std::copy_n(candidates, count, part.candidates);
            return;
        }
        if (side == 4) {
            Cell(red, green, blue, candidates, count);
            return;
        }
        // The candidates' channels side by side, for the loops below. Each level of cutting
        // has its scratch in the builder: as locals they would make every call's frame some
        // 25 KB, each call's probes and misses costing more than its work.
        TScratch& scratch = scratch_[__builtin_ctz(256 / side)];
        auto& channel = scratch.channel;
        auto& normSq = scratch.normSq;
        auto& distance = scratch.distance;
        auto& least = scratch.least;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                channel[c][i] = colours_.channel[c][candidates[i]];
        for (int i = 0; i < count; ++i)
            normSq[i] = Square(channel[0][i]) + Square(channel[1][i]) + Square(channel[2][i]);
        // In each eighth, a candidate stays only if it is at least as near as the candidate
        // nearest the eighth's centre to some colour there. Their difference in squared
        // distance is linear in the colour, so its least value over the eighth is at a corner,
        // found channel by channel.
        const int half = side / 2;
        const int origin[3] = {red, green, blue};
        for (int part = 0; part < 8; ++part) {
            const int low[3] = {origin[0] + (part >> 2) * half, origin[1] + (part >> 1 & 1) * half,
                                origin[2] + (part & 1) * half};
            // Twice the centre, so that it stays whole.
            const int centre2[3] = {2 * low[0] + half - 1, 2 * low[1] + half - 1, 2 * low[2] + half - 1};
            for (int i = 0; i < count; ++i)
                distance[i] = Square(centre2[0] - 2 * channel[0][i]) + Square(centre2[1] - 2 * channel[1][i]) +
                              Square(centre2[2] - 2 * channel[2][i]);
            const int b = static_cast<int>(std::min_element(distance, distance + count) - distance);
            // d_e(x) - d_b(x) = |e|^2 - |b|^2 - 2 x.(e - b), least where each channel of x is at
            // the end of the range its weight favours: w * x at most w * low + max(w, 0) * (half - 1).
            for (int i = 0; i < count; ++i) {
                const int w0 = channel[0][i] - channel[0][b], w1 = channel[1][i] - channel[1][b],
                          w2 = channel[2][i] - channel[2][b];
                least[i] = normSq[i] - normSq[b] -
                           2 * (w0 * low[0] + w1 * low[1] + w2 * low[2] +
                                (std::max(w0, 0) + std::max(w1, 0) + std::max(w2, 0)) * (half - 1));
            }
            std::uint8_t* kept = scratch.kept;
            int keptCount = 0;
            for (int i = 0; i < count; ++i) {
                kept[keptCount] = candidates[i];
                keptCount += least[i] <= 0;
            }
            Part(low[0], low[1], low[2], half, kept, keptCount);
        }
    }

private:
    void Fill(int red, int green, int blue, int side, std::uint32_t block)
    {
        const int n = side / 4, r0 = red / 4, g0 = green / 4, b0 = blue / 4;
        for (int r = r0; r < r0 + n; ++r)
            for (int g = g0; g < g0 + n; ++g)
                std::fill_n(cells_ + (r << 12 | g << 6 | b0), n, block);
    }

    // One cell of several candidates: its 64 answers searched, kept as a block of its own
    // unless they are all one entry's.
    [[gnu::noinline]] void Cell(int red, int green, int blue, const std::uint8_t* candidates, int count)
    {
        const int origin[3] = {red, green, blue};
        int distance[256];
        int least = INT_MAX, most = 0;
        for (int i = 0; i < count; ++i) {
            distance[i] = 0;
            for (int c = 0; c < 3; ++c)
                distance[i] += Square(origin[c] - colours_.channel[c][candidates[i]]);
            least = std::min(least, distance[i]);
            most = std::max(most, distance[i]);
        }
        std::uint8_t answers[64];
        if (most - least <= kMostOffset) {
            search_.count = count;
            for (int i = 0; i < count; ++i) {
                search_.offset[i] = static_cast<std::int16_t>(distance[i] - least);
                for (int c = 0; c < 3; ++c)
                    search_.twice[c][i] =
                        static_cast<std::int16_t>(2 * (origin[c] - colours_.channel[c][candidates[i]]));
                search_.index[i] = colours_.index[candidates[i]];
            }
            searchCell_(search_, answers);
        } else {
            for (int lane = 0; lane < 64; ++lane) {
                int best = INT_MAX;
                for (int i = 0; i < count; ++i) {
                    const int p = candidates[i];
                    const int d = Square(red + (lane >> 4) - colours_.channel[0][p]) +
                                  Square(green + (lane >> 2 & 3) - colours_.channel[1][p]) +
                                  Square(blue + (lane & 3) - colours_.channel[2][p]);
                    if (d < best) {
                        best = d;
                        answers[lane] = colours_.index[p];
                    }
                }
            }
        }
        const std::uint32_t cell = (red / 4) << 12 | (green / 4) << 6 | blue / 4;
        if (std::all_of(answers + 1, answers + 64, [&](std::uint8_t a) { return a == answers[0]; })) {
            cells_[cell] = 64u * answers[0];
            return;
        }
        ++mixedCells_;
        cells_[cell] = nextBlock_;
        std::memcpy(blocks_ + nextBlock_, answers, 64);
        nextBlock_ += 64;
    }

    const TDistinct& colours_;
    std::uint32_t* cells_;
    std::uint8_t* blocks_;
    std::uint32_t nextBlock_;
    TSearchCell searchCell_;
    TCellSearch search_;
    int mixedCells_ = 0;
    int pendingSide_ = 0;
    std::vector<TPendingPart>* pending_ = nullptr;
    struct TScratch {
        int channel[3][256], normSq[256], distance[256], least[256];
        std::uint8_t kept[256];
    };
    TScratch scratch_[7];  // by level: sides 256 to 8
};

// Bands of whole rows, each of about `pixelsPerBand` pixels, as the halftone change shares them
// out: on the calling thread alone when ShareOut says so.
template <class RowsFn>
void InBands(int width, int rows, long pixelsPerBand, TWorkerPool& pool, const RowsFn& convertRows)
{
    const int rowsPerBand =
        static_cast<int>(std::clamp<long>(pixelsPerBand / std::max(width, 1), 1, std::max(rows, 1)));
    const int bands = (rows + rowsPerBand - 1) / rowsPerBand;
    if (!ShareOut(bands, pool)) {
        convertRows(0, rows);
        return;
    }
    pool.Run(bands, [&](int band) {
        const int first = band * rowsPerBand;
        convertRows(first, std::min(rows, first + rowsPerBand));
    });
}

// PEXT is one fast instruction where it exists, except on AMD's processors before Zen 3, where
// it is microcoded and far slower than the placement tables.
bool HasFastPext()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("amdfam15h") && !__builtin_cpu_is("amdfam17h");
}

}  // namespace

// The row kernels: the halftone change's two ways, on this matcher's tables.
struct TPaletteMatcherRows {
    static void ByPlacement(const TPaletteMatcher& m, const std::uint8_t* from, std::uint8_t* to, int width)
    {
        for (int x = 0; x < width; ++x, from += 3)
            to[x] = m.Nearest(from[2], from[1], from[0]);
    }

    // A pixel read as a little-endian word is blue | green << 8 | red << 16: PEXT of the top six
    // bits of each channel gives the cell, of the low two the colour in the cell.
    template <int Shift>
    [[gnu::target("bmi2"), gnu::always_inline]] static std::uint32_t
    AnswerByPext(const std::uint32_t* cells, const std::uint8_t* blocks, std::uint64_t word)
    {
        constexpr std::uint64_t kCell = 0xFCFCFCull << Shift, kInner = 0x030303ull << Shift;
        const auto cell = static_cast<std::uint32_t>(_pext_u64(word, kCell));
        const auto inner = static_cast<std::uint32_t>(_pext_u64(word, kInner));
        return blocks[cells[cell] + inner];
    }

    // Four pixels from two 8-byte reads; the second ends two bytes past them, so the loop
    // leaves at least one pixel after them and no read goes past the row.
    [[gnu::target("bmi2")]] static void ByPext(const TPaletteMatcher& m, const std::uint8_t* from, std::uint8_t* to,
                                               int width)
    {
        const std::uint32_t* cells = m.cells_.get();
        const std::uint8_t* blocks = m.blocks_.get();
        int x = 0;
        for (; x + 4 < width; x += 4, from += 12) {
            std::uint64_t low, high;
            std::memcpy(&low, from, 8);
            std::memcpy(&high, from + 6, 8);
            const std::uint32_t four = AnswerByPext<0>(cells, blocks, low) | AnswerByPext<24>(cells, blocks, low) << 8 |
                                       AnswerByPext<0>(cells, blocks, high) << 16 |
                                       AnswerByPext<24>(cells, blocks, high) << 24;
            std::memcpy(to + x, &four, 4);
        }
        ByPlacement(m, from, to + x, width - x);
    }
};

namespace {

const std::vector<TRowKernel<TPaletteMatcher::TRow>>& Kernels()
{
    static const std::vector<TRowKernel<TPaletteMatcher::TRow>> kernels = [] {
        std::vector<TRowKernel<TPaletteMatcher::TRow>> k;
        if (HasFastPext())
            k.push_back({"pext", TPaletteMatcherRows::ByPext});
        k.push_back({"placement", TPaletteMatcherRows::ByPlacement});
        return k;
    }();
    return kernels;
}

}  // namespace

TPaletteMatcher::TPaletteMatcher(std::span<const TPaletteEntry> entries) : TPaletteMatcher(entries, nullptr, 0) {}

TPaletteMatcher::TPaletteMatcher(std::span<const TPaletteEntry> entries, TWorkerPool& pool)
    : TPaletteMatcher(entries, &pool, 0)
{
}

std::vector<const char*> TPaletteMatcher::CellSearchNames()
{
    std::vector<const char*> names;
    for (const auto& search : CellSearches())
        names.push_back(search.name);
    return names;
}

TPaletteMatcher TPaletteMatcher::WithCellSearch(std::span<const TPaletteEntry> entries, int search)
{
    return TPaletteMatcher(entries, nullptr, search);
}

// The caller cuts the cube down to parts of side 64; the parts left with several candidates
// are built on the pool, each writing its blocks into a stretch of blocks_ of its own, room
// for all of its cells. Only the stretches' used beginnings are ever touched.
TPaletteMatcher::TPaletteMatcher(std::span<const TPaletteEntry> entries, TWorkerPool* pool, int search)
    : size_(static_cast<int>(entries.size()))
{
    if (entries.empty() || entries.size() > 256)
        throw EInvalidOperation("調色盤須有 1 到 256 個顏色，這個有 " + std::to_string(entries.size()) + " 個。");
    constexpr int kPartSide = 64, kCellsPerPart = kPartSide * kPartSide * kPartSide / 64;
    std::vector<TPendingPart> pending;
    try {
        cells_.reset(new std::uint32_t[kHalftoneCellCount]);
        blocks_.reset(new std::uint8_t[64 * (entries.size() + static_cast<std::size_t>(kHalftoneCellCount))]);
        pending.reserve(64);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("記憶體不足，無法建立調色盤的對照表。");
    }
    // One block per entry, all of its index, for the cells with one answer.
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memset(blocks_.get() + 64 * i, static_cast<int>(i), 64);
    const TDistinct colours = DistinctColours(entries);
    std::uint8_t all[256];
    for (int i = 0; i < colours.count; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    const TSearchCell searchCell = CellSearches().at(static_cast<std::size_t>(search)).row;
    TBuilder top(colours, cells_.get(), blocks_.get(), 0, searchCell);
    top.ListPartsOf(kPartSide, &pending);
    top.Part(0, 0, 0, 256, all, colours.count);
    std::atomic<int> mixed = 0;
    auto build = [&](int n) {
        const TPendingPart& part = pending[static_cast<std::size_t>(n)];
        const int index = part.origin[0] / kPartSide * 16 + part.origin[1] / kPartSide * 4 + part.origin[2] / kPartSide;
        TBuilder builder(colours, cells_.get(), blocks_.get(),
                         static_cast<std::uint32_t>(64 * (entries.size() + std::size_t{kCellsPerPart} * index)),
                         searchCell);
        builder.Part(part.origin[0], part.origin[1], part.origin[2], kPartSide, part.candidates, part.count);
        mixed += builder.MixedCells();
    };
    const int parts = static_cast<int>(pending.size());
    if (pool)
        pool->Run(parts, build);
    else
        for (int n = 0; n < parts; ++n)
            build(n);
    mixedCells_ = mixed;
}

std::vector<TRowKernel<TPaletteMatcher::TRow>> TPaletteMatcher::RowKernels() { return Kernels(); }

// Bands are runs of storage rows (bottom row first); each row's padding is zeroed after its pixels.
void TPaletteMatcher::Match(TPixelView from, TMutablePixelView to, TWorkerPool& pool) const
{
    const TRow matchRow = Kernels().front().row;
    const std::size_t used = static_cast<std::size_t>(to.Width());
    InBands(to.Width(), to.Height(), kMatchPixelsPerBand, pool, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::uint8_t* row = to.Bits() + y * to.Stride();
            matchRow(*this, from.Bits() + y * from.Stride(), row, to.Width());
            std::memset(row + used, 0, to.Stride() - used);
        }
    });
}
