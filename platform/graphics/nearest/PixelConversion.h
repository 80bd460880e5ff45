// The two changes of pixel format on whole pictures, shared out over a worker pool in bands of
// rows. Each writes every byte of the new rows, padding included (as zeros), so the new storage
// needs no clearing first.
#pragma once

#include "Palette.h"
#include "PixelView.h"

#include <chrono>
#include <cstdint>

class TWorkerPool;

// A palette as the change to 24 bits reads it: each entry as 0x00RRGGBB, and as three tables
// of 256 bytes (blue, green, red).
struct TColorTables {
    explicit constexpr TColorTables(const TPalette& palette)
    {
        for (int i = 0; i < 256; ++i) {
            const TPaletteEntry& e = palette[i];
            packed[i] = e.peBlue | e.peGreen << 8 | e.peRed << 16;
            channel[0][i] = e.peBlue;
            channel[1][i] = e.peGreen;
            channel[2][i] = e.peRed;
        }
    }
    std::uint32_t packed[256];
    std::uint8_t channel[3][256];
};

// 24-bit pixels (blue, green, red) to the index of each one's nearest halftone entry, into
// `to` of the same size at 8 bits: exactly NearestPaletteIndex(kHalftonePalette, ...), by the
// tables of HalftoneTable.h. Without a pool, on ConversionPool(), which a picture too small to
// share out never asks for.
void MatchToHalftone(TPixelView from, TMutablePixelView to, TWorkerPool& pool);
void MatchToHalftone(TPixelView from, TMutablePixelView to);

// 8-bit pixels to their palette colours, into `to` of the same size at 24 bits; the pool as for
// the match.
void ExpandToColors(TPixelView from, TMutablePixelView to, const TColorTables& colors, TWorkerPool& pool);
void ExpandToColors(TPixelView from, TMutablePixelView to, const TColorTables& colors);

// The pool the program's conversions use: a worker for each further processor, at most three
// (more wake too late to take a share of a picture of this program's size). Its first call
// starts the workers, which first read the halftone tables through, so that the first change
// to 8 bits finds them in memory and in the caches: the application calls it as it starts, and
// a program that does not has them started by its first conversion large enough to share out.
TWorkerPool& ConversionPool();

// The pixels of a band of rows, about 3 us of work for either change, and the bands a picture
// needs before the workers are woken: a wake-up takes some 10 us of the waker and a hop of
// 10-30 us to the worker, so a picture of less than about 50 us of work is done sooner by the
// calling thread alone. (The stored picture changes to 8 bits on the workers, back to 24 bits
// on the calling thread.)
inline constexpr long kMatchPixelsPerBand = 2048;
inline constexpr long kExpandPixelsPerBand = 8192;
inline constexpr int kBandsForWorkers = 16;

// Once the workers have gone to sleep (they watch for a next job for TWorkerPool::kSpin after
// each), waking them costs more than they give back on a picture of fewer than
// kBandsForSleepingWorkers bands: the one wake-up call alone costs the caller 45-50 us here,
// about what the stored picture's 44 bands take on the calling thread (20-25 us), and the
// workers arrive 65-120 us after it; 4 times its area gains (0.62-0.68 x alone's time after a
// pause). Such a picture goes to the workers only while they are still awake: when the pool
// was asked for a job, or one ended, within kWorkersStayAwake, as in a run of changes one right
// after another.
inline constexpr int kBandsForSleepingWorkers = 128;
inline constexpr std::chrono::microseconds kWorkersStayAwake{50};  // TWorkerPool::kSpin

// Whether a job of `bands` bands is shared out over `pool` (false: the calling thread alone),
// by the rules above; counts as asking `pool` for a job when `bands` is at least
// kBandsForWorkers.
bool ShareOut(int bands, TWorkerPool& pool);
