// TPixelFormat and the row sizes it gives; TPixelView and TMutablePixelView, a view of pixels
// stored as a bitmap stores them, that owns nothing.
//
// Storage: rows bottom-up, each rounded up to a multiple of 4 bytes; at 24 bits a pixel is
// blue, green, red; at 8 bits it is an index into a 256-entry palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

enum class TPixelFormat { pf8bit, pf24bit };
inline constexpr TPixelFormat pf8bit = TPixelFormat::pf8bit;
inline constexpr TPixelFormat pf24bit = TPixelFormat::pf24bit;

constexpr int BitsPerPixel(TPixelFormat format) { return format == pf8bit ? 8 : 24; }

// Bytes one row takes in storage: its pixels rounded up to a whole number of 32-bit words.
constexpr std::size_t BytesPerRow(int width, TPixelFormat format)
{
    return (static_cast<std::size_t>(width) * BitsPerPixel(format) + 31) / 32 * 4;
}

// The first byte of row `row` counted from the top, in storage of `height` rows of `stride`
// bytes from `bits`, which holds the bottom row first. Unchecked: the caller keeps to
// 0..height-1.
template <class Byte> constexpr Byte* RowFromTop(Byte* bits, int height, std::size_t stride, int row)
{
    return bits + static_cast<std::size_t>(height - 1 - row) * stride;
}

// A bitmap's pixels as its storage holds them, for code that walks whole rows (conversions,
// readers and writers, the window's copy for the screen): the size, the format, the stride and
// the first byte, which is the bottom row's. It owns nothing and lives no longer than the bitmap
// and its format. `Byte` is const std::uint8_t for reading, std::uint8_t for writing.
template <class Byte> class TPixelViewOf {
public:
    TPixelViewOf(Byte* bits, int width, int height, TPixelFormat format, std::size_t stride)
        : bits_(bits), width_(width), height_(height), format_(format), stride_(stride)
    {
    }
    // A view for writing serves for reading too.
    template <class Other>
    requires std::is_convertible_v<Other*, Byte*> TPixelViewOf(const TPixelViewOf<Other>& other)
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
    Byte* Row(int row) const { return RowFromTop(bits_, height_, stride_, row); }

private:
    Byte* bits_;
    int width_;
    int height_;
    TPixelFormat format_;
    std::size_t stride_;
};

using TPixelView = TPixelViewOf<const std::uint8_t>;
using TMutablePixelView = TPixelViewOf<std::uint8_t>;
