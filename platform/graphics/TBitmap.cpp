#include "TBitmap.h"

#include "PixelConversion.h"
#include "TWorkerPool.h"
#include "platform/base/Exceptions.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

TStorageFault* armedFault = nullptr;

using TStorage = std::vector<std::uint8_t, TPixelStorageAllocator<std::uint8_t>>;

// Storage for `height` rows of `stride` bytes, not initialised. Throws EOutOfResources.
TStorage AllocateRows(std::size_t stride, int height)
{
    if (height > 0 && stride > std::numeric_limits<std::size_t>::max() / 2 / height)
        throw EOutOfResources("A picture of " + std::to_string(height) + " rows of " +
                              std::to_string(stride) + " bytes is too large");
    try {
        if (TStorageFault::Refuses())
            throw std::bad_alloc();
        return TStorage(stride * height);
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
    std::memset(bits_.data(), 0, bits_.size());
    ConversionPool();  // a picture may soon change format: the workers get ready meanwhile
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = stride;
    if (format == pf8bit) {
        palette_ = CreateHalftonePalette();
        halftone_ = true;
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format)
{
    if (format == format_)
        return;
    const std::size_t stride = BytesPerRow(width_, format);
    TStorage bits = AllocateRows(stride, height_);
    const TRows<const std::uint8_t> from{bits_.data(), stride_, width_, height_};
    const TRows<std::uint8_t> to{bits.data(), stride, width_, height_};
    if (format == pf8bit) {
        // A fresh palette is always the halftone one, so its tables do the matching.
        MatchToHalftone(from, to, ConversionPool());
        palette_ = CreateHalftonePalette();
        halftone_ = true;
    } else {
        std::uint32_t colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = palette_[i].peBlue | palette_[i].peGreen << 8 | palette_[i].peRed << 16;
        ExpandToColours(from, to, TColourTables(colours), ConversionPool());
    }
    bits_.swap(bits);
    stride_ = stride;
    format_ = format;
    matched_ = kNoMatch;
    OnChange();
}

void TBitmap::SetPalette(const TPalette& palette)
{
    palette_ = palette;
    halftone_ = palette == kHalftonePalette;
    matched_ = kNoMatch;
    OnChange();
}

std::uint8_t TBitmap::Match(std::uint32_t rgb)
{
    const auto r = static_cast<std::uint8_t>(rgb), g = static_cast<std::uint8_t>(rgb >> 8),
               b = static_cast<std::uint8_t>(rgb >> 16);
    const std::uint8_t index = halftone_ ? NearestHalftoneIndex(r, g, b) : NearestPaletteIndex(palette_, r, g, b);
    matched_ = rgb | std::uint64_t{index} << 32;
    return index;
}

void TBitmap::ThrowRowOutside(int row) const
{
    if (height_ == 0)
        throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " asked of a picture with no rows");
    throw EInvalidGraphicOperation("Scan line " + std::to_string(row) + " is outside the picture's rows 0 to " +
                                   std::to_string(height_ - 1));
}
