#include "TBitmap.h"

#include "platform/base/Exceptions.h"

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
    if (format == pf8bit) {
        palette_ = CreateHalftonePalette();
        halftone_ = true;
    }
}

namespace {

// A row of 24-bit pixels to the index of each one's nearest halftone colour.
void MatchToHalftone(const std::uint8_t* from, std::uint8_t* to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = NearestHalftoneIndex(from[2], from[1], from[0]);
}

// A row of indexes to their palette colours, blue, green, red. Four pixels at a time are put
// together into one 8-byte and one 4-byte store; `colours` holds each entry as 0x00RRGGBB.
void ExpandToColours(const std::uint8_t* from, std::uint8_t* to, int width, const std::uint32_t* colours)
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

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    const std::size_t stride = BytesPerRow(width_, format);
    std::vector<std::uint8_t> bits = AllocateRows(stride, height_);
    if (format == pf8bit) {
        // A fresh palette is always the halftone one, so its tables do the matching.
        for (int y = 0; y < height_; ++y)
            MatchToHalftone(bits_.data() + y * stride_, bits.data() + y * stride, width_);
        palette_ = CreateHalftonePalette();
        halftone_ = true;
    } else {
        std::uint32_t colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = palette_[i].peBlue | palette_[i].peGreen << 8 | palette_[i].peRed << 16;
        for (int y = 0; y < height_; ++y)
            ExpandToColours(bits_.data() + y * stride_, bits.data() + y * stride, width_, colours);
    }
    bits_.swap(bits);
    stride_ = stride;
    format_ = format;
    matchedColor_ = kNoColor;
    OnChange();
}

void TBitmap::SetPalette(const TPalette& palette)
{
    palette_ = palette;
    halftone_ = palette == kHalftonePalette;
    matchedColor_ = kNoColor;
    OnChange();
}

void TBitmap::ThrowRowOutside(int row) const
{
    if (height_ == 0)
        throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " asked of a picture with no rows");
    throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " is outside the picture's rows 0 to " +
                                   std::to_string(height_ - 1));
}
