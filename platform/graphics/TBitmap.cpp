/*
 * Builds, copies and converts pictures whose rows share one block of bytes, and reads single
 * colours back from them. AllocateRows supplies that block unfilled and turns a failed request
 * into EOutOfResources, so whoever asks for it must write the bytes. Moves and assignments end in
 * SwapPixels, which leaves each bitmap its own listeners. SetPixelFormat prepares the new pixels
 * aside and swaps them in only when they are complete, telling one listener before and the other
 * after.
 */
#include "TBitmap.h"

#include "Exceptions.h"
#include "HalftoneTable.h"
#include "PixelConversion.h"
#include "seams/TStorageFault.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace {

using TStorage = std::vector<std::uint8_t, TPixelStorageAllocator<std::uint8_t>>;

// The palette never changes, so the change to 24 bits reads tables made at compile time.
constexpr TColorTables kHalftoneColors(kHalftonePalette);

// Storage for `height` rows of `stride` bytes, not initialised. Throws EOutOfResources. The
// storage fault seam counts every request but a copy's.
TStorage AllocateRows(std::size_t stride, int height, bool forCopy = false)
{
    // Dividing instead of multiplying keeps the test itself from wrapping round; a wrapped product
    // would give a block too small for its rows. Zero rows skip the division and ask for zero
    // bytes.
    if (height > 0 && stride > std::numeric_limits<std::size_t>::max() / 2 / height)
        throw EOutOfResources("A picture of " + std::to_string(height) + " rows of " + std::to_string(stride) +
                              " bytes is too large");
    try {
        // Thrown inside the try, so a refusal from the seam becomes the same EOutOfResources as a
        // real shortage.
        if (!forCopy && TStorageFault::Refuses())
            throw std::bad_alloc();
        return TStorage(stride * height);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory for a picture of " + std::to_string(height) + " rows of " +
                              std::to_string(stride) + " bytes");
    }
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap(width, height, format, TUnzeroed{})
{
    if (!bits_.empty())  // an empty picture has no storage to zero, not even an address
        std::memset(bits_.data(), 0, bits_.size());
}

TBitmap::TBitmap(int width, int height, TPixelFormat format, TUnzeroed)
{
    // Must come before the size arithmetic: a negative height would turn into a huge unsigned
    // number in stride * height.
    if (width < 0 || height < 0)
        throw EInvalidGraphicOperation("A picture cannot be " + std::to_string(width) + " x " + std::to_string(height) +
                                       " pixels");
    const std::size_t stride = BytesPerRow(width, format);
    bits_ = AllocateRows(stride, height);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
}

// One block and one memcpy: copying the vector would construct its elements one by one, since
// the storage's allocator has a construct of its own.
TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_), height_(other.height_), format_(other.format_), stride_(other.stride_),
      bits_(AllocateRows(other.stride_, other.height_, /*forCopy=*/true)), matched_(other.matched_)
{
    if (!bits_.empty())
        std::memcpy(bits_.data(), other.bits_.data(), bits_.size());
}

// The members start at their defaults, so the swap hands the other bitmap 0 x 0, no storage and no
// remembered match.
TBitmap::TBitmap(TBitmap&& other) noexcept { SwapPixels(other); }

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        TBitmap copy(other);
        SwapPixels(copy);
    }
    return *this;
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept
{
    // Going through a temporary frees the old pixels here instead of leaving them in `other`, and
    // lets a self-move get its own pixels back.
    TBitmap taken(std::move(other));
    SwapPixels(taken);
    return *this;
}

void TBitmap::SwapPixels(TBitmap& other) noexcept
{
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(format_, other.format_);
    std::swap(stride_, other.stride_);
    bits_.swap(other.bits_);
    std::swap(matched_, other.matched_);
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    // Storage can still run out after this call, so a listener may hear of a change that OnChange
    // never confirms.
    OnFormatChanging(*this, format);
    const std::size_t stride = BytesPerRow(width_, format);
    TStorage bits = AllocateRows(stride, height_);
    const TMutablePixelView to(bits.data(), width_, height_, format, stride);
    if (format == pf8bit) {
        // The palette is always the halftone one, so its tables do the matching.
        MatchToHalftone(Pixels(), to);
    } else {
        ExpandToColors(Pixels(), to, kHalftoneColors);
    }
    // Nothing from here to the format's assignment can throw, so storage, stride and format change
    // together. Row pointers taken earlier now point into the old block, which is freed on return.
    bits_.swap(bits);
    stride_ = stride;
    format_ = format;
    ++(format == pf8bit ? bitmapCallsOnThisThread.to8 : bitmapCallsOnThisThread.to24);
    OnChange();
}

TColor TBitmap::PaletteColor(int index) const
{
    if (index < 0 || index > 255)
        throw EInvalidGraphicOperation("Palette entry " + std::to_string(index) + " is outside the entries 0 to 255");
    return ToColor(kHalftonePalette[index]);
}

TColor TBitmap::PixelColor(int x, int y) const
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        throw EInvalidGraphicOperation("Pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                       ") is outside the picture's " + std::to_string(width_) + " x " +
                                       std::to_string(height_) + " pixels");
    // RowAt, unlike ScanLine, adds nothing to the call counts, and y has been checked above.
    const std::uint8_t* row = RowAt(y);
    if (format_ == pf8bit)
        return ToColor(kHalftonePalette[row[x]]);
    // Pixels are three bytes, stored blue, green, red: x = 5 starts at byte 15.
    const std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

std::uint8_t TBitmap::Match(TColor color)
{
    const std::uint8_t index = NearestHalftoneIndex(GetRValue(color), GetGValue(color), GetBValue(color));
    // The index is widened before the shift because 32 places would overflow an int. If clRed
    // matched entry 9, this would hold 0x9000000FF.
    matched_ = (color & 0xFFFFFF) | std::uint64_t{index} << 32;
    return index;
}

void TBitmap::ThrowRowOutside(int row) const
{
    // Without this case the message below would give the range as 0 to -1.
    if (height_ == 0)
        throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " asked of a picture with no rows");
    throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " is outside the picture's rows 0 to " +
                                   std::to_string(height_ - 1));
}
