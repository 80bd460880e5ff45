// The timed targets, each a pair of jobs (see Paired.h): the program's paths against their
// peers and floors, and the worker pool against the calling thread alone.
#include "Bench.h"
#include "Paired.h"
#include "PaletteMatcher.h"
#include "PixelConversion.h"
#include "TWorkerPool.h"

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from a monotonic clock, so a change of the system time during a run cannot bend a
// figure.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// 8-bit storage for a picture's matches, had once per picture.
struct TIndexes {
    explicit TIndexes(const TBitmap& picture)
        : width(picture.Width()), height(picture.Height()), stride(BytesPerRow(width, pf8bit)),
          bytes(stride * static_cast<std::size_t>(height))
    {
    }
    TMutablePixelView View() { return {bytes.data(), width, height, pf8bit, stride}; }
    // stride is computed from width, and bytes from stride and height, so they must stay declared
    // in this order, which is the order they are initialised in.
    int width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
};

TIndexes& IndexesFor(int scale)
{
    // TIndexes has no default constructor, so operator[] leaves an empty pointer that the first
    // call for a scale fills. Later calls return the same storage, and repeated runs allocate
    // nothing.
    static std::map<int, std::unique_ptr<TIndexes>> storage;
    auto& s = storage[scale];
    if (!s)
        s = std::make_unique<TIndexes>(ScaledPicture(scale));
    return *s;
}

// The change of format as a click makes it: a copy of the picture (not timed), then the change.
TJob Change(int scale, TPixelFormat to, double divisor = 1)
{
    return [=] {
        TBitmap bitmap = to == pf8bit ? ScaledPicture(scale) : Scaled8Bit(scale);
        const Clock::time_point start = Clock::now();
        bitmap.SetPixelFormat(to);
        return Since(start) / divisor;
    };
}

TJob Memcpy(int scale)
{
    return [scale] {
        // Kept between runs and sized before the clock starts, so the figure holds no allocation.
        static std::vector<std::uint8_t> copy;
        const TPixelView pixels = ScaledPicture(scale).Pixels();
        copy.resize(pixels.ByteCount());
        const Clock::time_point start = Clock::now();
        std::memcpy(copy.data(), pixels.Bits(), pixels.ByteCount());
        // Nothing reads the copy, so the compiler could drop the memcpy. This empty statement
        // claims to read memory through the pointer, which forces the bytes to be written before
        // the clock is read.
        asm volatile("" : : "r"(copy.data()) : "memory");
        return Since(start);
    };
}

TJob FillJob(int scale, bool at8Bits, bool plainStores, double divisor = 1)
{
    return [=] {
        // Shared by the jobs made here: equal scale and depth fill the same bitmap, whichever way
        // they store. Looking before emplacing keeps the copying of the picture to the first run,
        // and outside the timed part.
        static std::map<std::pair<int, bool>, TBitmap> bitmaps;
        auto it = bitmaps.find({scale, at8Bits});
        if (it == bitmaps.end())
            it = bitmaps.emplace(std::pair{scale, at8Bits}, at8Bits ? Scaled8Bit(scale) : ScaledPicture(scale)).first;
        const Clock::time_point start = Clock::now();
        if (plainStores)
            FillByPlainStores(it->second);
        else
            Fill(it->second);
        return Since(start) / divisor;
    };
}

// The banded change to 8 bits on `pool`, after `pause` with nothing to do: with a pause, the
// loop is shaped like clicks (the workers have gone to sleep in between); without, back to back.
TJob Banded(int scale, TWorkerPool& pool, std::chrono::microseconds pause)
{
    // The pool is held by reference and must outlive the job. The pause and the lookups come
    // before the clock starts, so only the matching is timed.
    return [scale, &pool, pause] {
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        const TBitmap& picture = ScaledPicture(scale);
        TIndexes& to = IndexesFor(scale);
        const Clock::time_point start = Clock::now();
        MatchToHalftone(picture.Pixels(), to.View(), pool);
        return Since(start);
    };
}

TJob MatchRandomPalette(int scale)
{
    return [scale] {
        // Built on the first run and shared by all scales, before the clock starts, so building
        // the tables is not in the figure.
        static const TPaletteMatcher matcher(RandomPalette());
        TIndexes& to = IndexesFor(scale);
        const Clock::time_point start = Clock::now();
        matcher.Match(ScaledPicture(scale).Pixels(), to.View(), ConversionPool());
        return Since(start);
    };
}

TJob PillowQuantize(TPeerProcess& pillow, int scale)
{
    // The figure is the number the peer answers with; no clock is read on this side. An empty
    // answer counts as 0, and text that is not a number makes std::stod throw.
    return [&pillow, scale] {
        const std::string answer = pillow.Ask("once quantize " + std::to_string(scale));
        return answer.empty() ? 0.0 : std::stod(answer);
    };
}

}  // namespace

TWorkerPool& OneThread()
{
    // Static, because jobs keep a reference to the pool after PairedTargets returns.
    static TWorkerPool pool(0);
    return pool;
}

// The jobs run later and some hold `pillow` by reference, so it must outlive the returned targets.
// In each pair the job named before the slash comes first.
std::vector<TPairedTarget> PairedTargets(TPeerProcess& pillow, bool smoke)
{
    using S = TStatistic;
    const auto n = [smoke](int pairs) { return smoke ? 1 : pairs; };
    std::vector<TPairedTarget> targets;
    if (pillow.Running()) {
        targets.push_back({"exact 24 -> 8 / Pillow quantize, median with median", Change(1, pf8bit),
                           PillowQuantize(pillow, 1), n(41), S::Median, true, 0.6});
        targets.push_back({"exact 24 -> 8 / Pillow quantize, best with best", Change(1, pf8bit),
                           PillowQuantize(pillow, 1), n(41), S::Best, true, 0.6});
    }
    // Both sides run on the same pool without a pause, so what differs is the kind of tables.
    for (int scale : {1, 16})
        targets.push_back({"24 -> 8 run-time tables (random 256) / halftone tables, " + std::to_string(scale) + "x",
                           MatchRandomPalette(scale), Banded(scale, ConversionPool(), {}), n(scale == 1 ? 41 : 11),
                           S::Median, true, 2});
    targets.push_back({"8 -> 24 / memcpy", Change(1, pf24bit), Memcpy(1), n(41), S::Median, true, 4});
    targets.push_back(
        {"fill at 8 / fill at 24", FillJob(1, true, false), FillJob(1, false, false), n(21), S::Median, true, 1.1});
    targets.push_back(
        {"fill at 24 / plain stores", FillJob(1, false, false), FillJob(1, false, true), n(21), S::Median, true, 1.2});
    // The divisor brings the large picture's time down to one stored picture's worth: 0.512 s at
    // 256x is reported as 0.002 s, to set beside the time of the stored picture itself.
    targets.push_back({"to 8 bits: per pixel at 256x / stored", Change(256, pf8bit, 256), Change(1, pf8bit), n(5),
                       S::Median, true, 1.5});
    targets.push_back({"to 24 bits: per pixel at 256x / stored", Change(256, pf24bit, 256), Change(1, pf24bit), n(5),
                       S::Median, true, 1.5});
    targets.push_back({"fill at 24: per pixel at 256x / stored", FillJob(256, false, false, 256),
                       FillJob(1, false, false), n(3), S::Median, true, 1.5});
    targets.push_back({"fill at 8: per pixel at 256x / stored", FillJob(256, true, false, 256), FillJob(1, true, false),
                       n(3), S::Median, true, 1.5});
    // The pool against the calling thread alone: a click's loop (5 ms of nothing before each
    // change, so the workers are asleep; which of the pair goes first alternates), then back to
    // back at the sizes that can share out.
    const std::chrono::microseconds click(5000);
    targets.push_back({"banded to 8, stored, click-shaped: workers / alone, median", Banded(1, ConversionPool(), click),
                       Banded(1, OneThread(), click), n(21), S::Median, true, 1, true});
    // The same loop judged by its slow end, where a late wake-up of the workers shows and a median
    // would hide it.
    targets.push_back({"banded to 8, stored, click-shaped: workers / alone, 90th pct",
                       Banded(1, ConversionPool(), click), Banded(1, OneThread(), click), n(21), S::Percentile90, true,
                       1, true});
    targets.push_back({"banded to 8, 4x, click-shaped: workers / alone, median", Banded(4, ConversionPool(), click),
                       Banded(4, OneThread(), click), n(21), S::Median, true, 1, true});
    targets.push_back({"banded to 8, 4x, click-shaped: workers / alone, 90th pct", Banded(4, ConversionPool(), click),
                       Banded(4, OneThread(), click), n(21), S::Percentile90, true, 1, true});
    // From here the calling thread comes first in the pair, so a ratio above 1 means that the
    // workers are faster.
    targets.push_back({"banded to 8, 16x, click-shaped: alone / workers", Banded(16, OneThread(), click),
                       Banded(16, ConversionPool(), click), n(11), S::Median, false, 2.5, true});
    targets.push_back({"banded to 8, 16x, back to back: alone / workers", Banded(16, OneThread(), {}),
                       Banded(16, ConversionPool(), {}), n(11), S::Median, false, 2.5});
    targets.push_back({"banded to 8, 256x, back to back: alone / workers", Banded(256, OneThread(), {}),
                       Banded(256, ConversionPool(), {}), n(5), S::Median, false, 2.5});
    return targets;
}
