// TBitmap: a picture stored like a device-independent bitmap; TPixelView, a view of its pixels
// that owns nothing; TCanvas, its per-pixel drawing surface.
//
// Storage: rows bottom-up, each rounded up to a multiple of 4 bytes; at 24 bits a pixel is
// blue, green, red; at 8 bits it is an index into the bitmap's 256-entry palette.
#pragma once

#include "BitmapCalls.h"
#include "Palette.h"
#include "PixelStorageAllocator.h"
#include "TColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

enum class TPixelFormat { pf8bit, pf24bit };
inline constexpr TPixelFormat pf8bit = TPixelFormat::pf8bit;
inline constexpr TPixelFormat pf24bit = TPixelFormat::pf24bit;

constexpr int BitsPerPixel(TPixelFormat format) { return format == pf8bit ? 8 : 24; }

// Bytes one row takes in storage: its pixels rounded up to a whole number of 32-bit words.
constexpr std::size_t BytesPerRow(int width, TPixelFormat format)
{
    return (static_cast<std::size_t>(width) * BitsPerPixel(format) + 31) / 32 * 4;
}

// A bitmap's pixels as its storage holds them, for code that walks whole rows (conversions,
// readers and writers, the window's copy for the screen): the size, the format, the stride and
// the first byte, which is the bottom row's. It owns nothing and lives no longer than the bitmap
// and its format. `Byte` is const std::uint8_t for reading, std::uint8_t for writing.
template <class Byte>
class TPixelViewOf {
public:
    TPixelViewOf(Byte* bits, int width, int height, TPixelFormat format, std::size_t stride)
        : bits_(bits), width_(width), height_(height), format_(format), stride_(stride)
    {
    }
    // A view for writing serves for reading too.
    template <class Other>
        requires std::is_convertible_v<Other*, Byte*>
    TPixelViewOf(const TPixelViewOf<Other>& other)
        : TPixelViewOf(other.Bits(), other.Width(), other.Height(), other.Format(), other.Stride())
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    TPixelFormat Format() const { return format_; }
    std::size_t Stride() const { return stride_; }
    // The first byte of storage, the start of the bottom row; Stride() * Height() bytes in all.
    Byte* Bits() const { return bits_; }
    std::size_t ByteCount() const { return stride_ * static_cast<std::size_t>(height_); }
    // Row `row` counted from the top. Unchecked: the caller keeps to 0..Height()-1.
    Byte* Row(int row) const { return bits_ + static_cast<std::size_t>(height_ - 1 - row) * stride_; }

private:
    Byte* bits_;
    int width_;
    int height_;
    TPixelFormat format_;
    std::size_t stride_;
};

using TPixelView = TPixelViewOf<const std::uint8_t>;
using TMutablePixelView = TPixelViewOf<std::uint8_t>;

// A callback that stays with the object holding it: copying a bitmap copies its pixels, not
// whoever listens to its changes.
class TChangeHook {
public:
    TChangeHook() = default;
    TChangeHook(const TChangeHook&) {}
    TChangeHook& operator=(const TChangeHook&) { return *this; }
    void Set(std::function<void()> callback) { callback_ = std::move(callback); }
    void operator()() const
    {
        if (callback_)
            callback_();
    }

private:
    std::function<void()> callback_;
};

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

private:
    friend class TCanvas;

    std::uint8_t* RowAt(int row) { return bits_.data() + (height_ - 1 - row) * stride_; }
    const std::uint8_t* RowAt(int row) const { return bits_.data() + (height_ - 1 - row) * stride_; }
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
    ++bitmap_calls::counted.scanLines;
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(height_)) [[unlikely]]
        ThrowRowOutside(row);
    return RowAt(row);
}

inline const std::uint8_t* TBitmap::ScanLine(int row) const
{
    ++bitmap_calls::counted.scanLines;
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(height_)) [[unlikely]]
        ThrowRowOutside(row);
    return RowAt(row);
}

inline void TCanvas::SetPixel(int x, int y, TColor color)
{
    ++bitmap_calls::counted.pixelSets;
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
