#include "TBitmap.h"

#include "platform/base/Exceptions.h"

#include <limits>
#include <new>
#include <string>

namespace {

TStorageFault* armedFault = nullptr;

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

TStorageFault::TStorageFault(int nth) : left_(nth), previous_(armedFault)
{
    armedFault = this;
}

TStorageFault::~TStorageFault()
{
    armedFault = previous_;
}

bool TStorageFault::Refuses()
{
    return armedFault && armedFault->left_ > 0 && --armedFault->left_ == 0;
}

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
    if (format == pf8bit)
        palette_ = CreateHalftonePalette();
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    const std::size_t stride = BytesPerRow(width_, format);
    std::vector<std::uint8_t> bits = AllocateRows(stride, height_);
    if (format == pf8bit) {
        const TPalette palette = CreateHalftonePalette();
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* from = bits_.data() + y * stride_;
            std::uint8_t* to = bits.data() + y * stride;
            for (int x = 0; x < width_; ++x, from += 3)
                to[x] = NearestPaletteIndex(palette, from[2], from[1], from[0]);
        }
        palette_ = palette;
    } else {
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* from = bits_.data() + y * stride_;
            std::uint8_t* to = bits.data() + y * stride;
            for (int x = 0; x < width_; ++x, to += 3) {
                const TPaletteEntry& entry = palette_[from[x]];
                to[0] = entry.peBlue;
                to[1] = entry.peGreen;
                to[2] = entry.peRed;
            }
        }
    }
    bits_.swap(bits);
    stride_ = stride;
    format_ = format;
    matchedColor_ = kNoColor;
    OnChange();
}

void TBitmap::CheckRow(int row) const
{
    if (row >= 0 && row < height_)
        return;
    if (height_ == 0)
        throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " asked of a picture with no rows");
    throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " is outside the picture's rows 0 to " +
                                   std::to_string(height_ - 1));
}

std::uint8_t* TBitmap::ScanLine(int row)
{
    CheckRow(row);
    return RowAt(row);
}

const std::uint8_t* TBitmap::ScanLine(int row) const
{
    CheckRow(row);
    return bits_.data() + (height_ - 1 - row) * stride_;
}
