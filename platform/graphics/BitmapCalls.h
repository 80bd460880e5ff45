// How many calls of each pixel path the code on a thread has made, and the format changes they
// caused. A handler's cost is the difference of two readings around it.
#pragma once

#include <cstdint>

struct TBitmapCalls {
    std::uint64_t pixelSets = 0;  // TCanvas::SetPixel, inside the picture or not
    std::uint64_t scanLines = 0;  // TBitmap::ScanLine, either form
    std::uint64_t to8 = 0;        // changes of format from 24 to 8 bits
    std::uint64_t to24 = 0;       // changes of format from 8 to 24 bits

    friend bool operator==(const TBitmapCalls&, const TBitmapCalls&) = default;
    friend TBitmapCalls operator-(const TBitmapCalls& later, const TBitmapCalls& earlier)
    {
        return {later.pixelSets - earlier.pixelSets, later.scanLines - earlier.scanLines, later.to8 - earlier.to8,
                later.to24 - earlier.to24};
    }
};

// The counts of the calls made on this thread, which only the bitmap and its canvas add to. One
// set per thread, so bitmaps used on other threads neither race with a handler's counts nor
// add to them. Initial-exec: the counts sit at a fixed offset from the thread pointer, and a
// count is one add even in the position-independent libraries.
inline constinit thread_local TBitmapCalls bitmapCallsOnThisThread __attribute__((tls_model("initial-exec")));

// The calls this thread has made since it started.
inline TBitmapCalls BitmapCallsSoFar() { return bitmapCallsOnThisThread; }
