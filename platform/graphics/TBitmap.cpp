#include "TBitmap.h"

#include "Exceptions.h"
#include "seams/TStorageFault.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

// Storage for `height` rows of `stride` bytes, zeroed. Throws EOutOfResources.
std::vector<std::uint8_t> AllocateRows(std::size_t stride, int height)
{
    if (height > 0 && stride > std::numeric_limits<std::size_t>::max() / 2 / height)
        throw EOutOfResources("A picture of " + std::to_string(height) + " rows of " +
                              std::to_string(stride) + " bytes is too large");
    try {
        if (TStorageFault::Refuses())
            throw std::bad_alloc();
        return std::vector<std::uint8_t>(stride * height);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory for a picture of " + std::to_string(height) +
                              " rows of " + std::to_string(stride) + " bytes");
    }
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format)
{
    if (width < 0 || height < 0)
        throw EInvalidGraphicOperation("A picture cannot be " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels");
    const std::size_t stride = BytesPerRow(width, format);
    bits_ = AllocateRows(stride, height);
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
}

namespace {

// Each 24-bit pixel to the index of its nearest halftone colour.
void MatchToHalftone(TPixelView from, TMutablePixelView to)
{
    for (int y = 0; y < from.Height(); ++y) {
        const std::uint8_t* pixel = from.Row(y);
        std::uint8_t* index = to.Row(y);
        for (int x = 0; x < from.Width(); ++x, pixel += 3)
            index[x] = NearestHalftoneIndex(pixel[2], pixel[1], pixel[0]);
    }
}

// A row of indexes to their palette colours, blue, green, red. Four pixels at a time are put
// together into one 8-byte and one 4-byte store; `colours` holds each entry as 0x00RRGGBB.
void ExpandRow(const std::uint8_t* from, std::uint8_t* to, int width, const std::uint32_t* colours)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, to += 12) {
        const std::uint64_t a = colours[from[x]], b = colours[from[x + 1]];
        const std::uint64_t c = colours[from[x + 2]], d = colours[from[x + 3]];
        const std::uint64_t low = a | b << 24 | c << 48;
        const std::uint32_t high = static_cast<std::uint32_t>(c >> 16 | d << 8);
        std::memcpy(to, &low, 8);
        std::memcpy(to + 8, &high, 4);
    }
    for (; x < width; ++x, to += 3) {
        const std::uint32_t colour = colours[from[x]];
        to[0] = static_cast<std::uint8_t>(colour);
        to[1] = static_cast<std::uint8_t>(colour >> 8);
        to[2] = static_cast<std::uint8_t>(colour >> 16);
    }
}

// Each index to its palette colour.
void ExpandToColours(TPixelView from, TMutablePixelView to, const TPalette& palette)
{
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = palette[i].peBlue | palette[i].peGreen << 8 | palette[i].peRed << 16;
    for (int y = 0; y < from.Height(); ++y)
        ExpandRow(from.Row(y), to.Row(y), from.Width(), colours);
}

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    const std::size_t stride = BytesPerRow(width_, format);
    std::vector<std::uint8_t> bits = AllocateRows(stride, height_);
    const TMutablePixelView to(bits.data(), width_, height_, format, stride);
    if (format == pf8bit) {
        // A fresh palette is always the halftone one, so its tables do the matching.
        MatchToHalftone(Pixels(), to);
        palette_ = CreateHalftonePalette();
    } else {
        ExpandToColours(Pixels(), to, palette_);
    }
    bits_.swap(bits);
    stride_ = stride;
    format_ = format;
    OnChange();
}

TColor TBitmap::PaletteColor(int index) const
{
    if (index < 0 || index > 255)
        throw EInvalidGraphicOperation("Palette entry " + std::to_string(index) + " is outside the entries 0 to 255");
    return ToColor(palette_[index]);
}

TColor TBitmap::PixelColor(int x, int y) const
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        throw EInvalidGraphicOperation("Pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                       ") is outside the picture's " + std::to_string(width_) + " x " +
                                       std::to_string(height_) + " pixels");
    const std::uint8_t* row = RowAt(y);
    if (format_ == pf8bit)
        return ToColor(palette_[row[x]]);
    const std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void TBitmap::ThrowRowOutside(int row) const
{
    if (height_ == 0)
        throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " asked of a picture with no rows");
    throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " is outside the picture's rows 0 to " +
                                   std::to_string(height_ - 1));
}
