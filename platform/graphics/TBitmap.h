// TBitmap: a picture stored like a device-independent bitmap, its pixels laid out as
// PixelView.h says; TCanvas, its per-pixel drawing surface.
#pragma once

#include "BitmapCalls.h"
#include "Palette.h"
#include "PixelStorageAllocator.h"
#include "PixelView.h"
#include "TColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A callback that stays with the object holding it: copying a bitmap copies its pixels, not
// whoever listens to its changes.
template <class... Args> class TChangeHookOf {
public:
    TChangeHookOf() = default;
    TChangeHookOf(const TChangeHookOf&) {}
    TChangeHookOf& operator=(const TChangeHookOf&) { return *this; }
    void Set(std::function<void(Args...)> callback) { callback_ = std::move(callback); }
    void operator()(Args... args) const
    {
        if (callback_)
            callback_(args...);
    }

private:
    std::function<void(Args...)> callback_;
};
using TChangeHook = TChangeHookOf<>;

class TBitmap;

// The drawing surface of a bitmap; a light view, made by TBitmap::Canvas() for each use.
class TCanvas {
public:
    // Sets pixel (x, y), counted from the top left, to `color` (its top byte is ignored): the
    // colour itself at 24 bits, the index of the nearest palette colour at 8. A point outside
    // the picture changes nothing. Each call is counted in BitmapCallsSoFar().
    void SetPixel(int x, int y, TColor color);

private:
    friend class TBitmap;
    explicit TCanvas(TBitmap& bitmap) : bitmap_(&bitmap) {}
    TBitmap* bitmap_;
};

class TBitmap {
public:
    // An empty picture, 0 x 0 at 24 bits.
    TBitmap();
    // A black picture (index 0 of the halftone palette at 8 bits). Throws
    // EInvalidGraphicOperation for a negative size, EOutOfResources when storage cannot be had.
    TBitmap(int width, int height, TPixelFormat format = pf24bit);
    // The same with storage left as it comes, not zeroed, for a reader or a conversion that
    // writes every byte of it at once, padding included.
    struct TUnzeroed {};
    TBitmap(int width, int height, TPixelFormat format, TUnzeroed);
    // A copy has storage of its own holding the same bytes, padding included, but not the
    // listener: OnChange stays empty. Throws EOutOfResources when storage cannot be had.
    TBitmap(const TBitmap& other);
    // Takes the other's pixels and leaves it an empty picture; the listener stays behind.
    TBitmap(TBitmap&& other) noexcept;
    // The copy is made before the old pixels are given up, so on a failure the picture is as it
    // was. Either way this bitmap keeps its own listener.
    TBitmap& operator=(const TBitmap& other);
    TBitmap& operator=(TBitmap&& other) noexcept;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TPixelFormat PixelFormat() const { return format_; }

    // Changes the pixel format. To 8 bits: each pixel the index of its nearest halftone colour
    // (no dithering). To 24 bits: each pixel its palette colour. To the format it has: nothing
    // changes, the pixels stay. The new storage is built before the old one is given up, so on a
    // failure (EOutOfResources) the picture is as it was. A change is counted in
    // BitmapCallsSoFar().
    void SetPixelFormat(TPixelFormat format);

    // The first byte of row `row`, counted from the top (row 0 is the top row as shown), in the
    // bitmap's own storage: writing there changes the picture. Throws EInvalidGraphicOperation
    // for a row outside 0..Height()-1. Each call is counted in BitmapCallsSoFar().
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;

    // Bytes from one row to the next in storage (rows are padded to 4 bytes).
    std::size_t Stride() const { return stride_; }
    // All the pixels at once, as storage holds them.
    TPixelView Pixels() const { return {bits_.data(), width_, height_, format_, stride_}; }
    TMutablePixelView Pixels() { return {bits_.data(), width_, height_, format_, stride_}; }

    // The palette that 8-bit pixels index: always the halftone palette. At 24 bits it is not used.
    const TPalette& Palette() const { return kHalftonePalette; }
    // The colour of palette entry `index`. Throws EInvalidGraphicOperation outside 0..255.
    TColor PaletteColor(int index) const;
    // The colour shown at (x, y), counted from the top left: the pixel's own at 24 bits, its
    // palette entry's at 8. Throws EInvalidGraphicOperation for a point outside the picture.
    TColor PixelColor(int x, int y) const;

    TCanvas Canvas() { return TCanvas(*this); }

    // Called after the pixel format changes; not per pixel set or scan-line write, whose callers
    // repaint when they are done.
    TChangeHook OnChange;
    // Called when the pixel format is about to change, with the bitmap still in its old format
    // and the format it goes to; not when the format asked for is the one it has. A listener that
    // throws stops the change, the picture as it was.
    TChangeHookOf<const TBitmap&, TPixelFormat> OnFormatChanging;

private:
    friend class TCanvas;

    void SwapPixels(TBitmap& other) noexcept;  // everything but the listener

    std::uint8_t* RowAt(int row) { return RowFromTop(bits_.data(), height_, stride_, row); }
    const std::uint8_t* RowAt(int row) const { return RowFromTop(bits_.data(), height_, stride_, row); }
    std::uint8_t NearestIndex(TColor color);
    std::uint8_t Match(TColor color);  // out of line: the pixel set's rare path
    [[noreturn]] void ThrowRowOutside(int row) const;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf24bit;
    std::size_t stride_ = 0;
    // Left uninitialised when had: every way to a new picture writes all of its bytes.
    std::vector<std::uint8_t, TPixelStorageAllocator<std::uint8_t>> bits_;

    // The last colour the canvas matched at 8 bits (low 32 bits) and its index (the next 8): a
    // fill repeats one colour, and this turns every pixel after the first into one load and a
    // compare. The palette is always the halftone one, so an answer stays right across format
    // changes. kNoMatch can never match, since colours are masked to 24 bits.
    static constexpr std::uint64_t kNoMatch = 0xFFFFFFFF;
    std::uint64_t matched_ = kNoMatch;
};

inline std::uint8_t TBitmap::NearestIndex(TColor color)
{
    const std::uint32_t rgb = color & 0xFFFFFF;
    const std::uint64_t matched = matched_;
    if (static_cast<std::uint32_t>(matched) == rgb) [[likely]]
        return static_cast<std::uint8_t>(matched >> 32);
    return Match(color);
}

// Inline, like the pixel set: a loop over the rows pays a compare per row, not a call.
inline std::uint8_t* TBitmap::ScanLine(int row)
{
    ++bitmapCallsOnThisThread.scanLines;
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(height_)) [[unlikely]]
        ThrowRowOutside(row);
    return RowAt(row);
}

inline const std::uint8_t* TBitmap::ScanLine(int row) const
{
    ++bitmapCallsOnThisThread.scanLines;
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(height_)) [[unlikely]]
        ThrowRowOutside(row);
    return RowAt(row);
}

inline void TCanvas::SetPixel(int x, int y, TColor color)
{
    ++bitmapCallsOnThisThread.pixelSets;
    TBitmap& b = *bitmap_;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(b.width_) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(b.height_))
        return;
    std::uint8_t* row = b.RowAt(y);
    if (b.format_ == pf24bit) {
        std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
        pixel[0] = GetBValue(color);
        pixel[1] = GetGValue(color);
        pixel[2] = GetRValue(color);
    } else {
        row[x] = b.NearestIndex(color);
    }
}
