#include "BmpReader.h"

#include "Exceptions.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Larger pictures are refused before any storage is asked for; the side the picture reader
// allows. A damaged header cannot ask for gigabytes either: the pixels must lie within the file
// before the bitmap is made.
constexpr std::int64_t kMaxSide = 65535;

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

[[noreturn]] void Fail(const std::string& what) { throw EInvalidGraphic("Cannot read the BMP: " + what); }

}  // namespace

TBitmap ReadBmp(std::span<const std::uint8_t> file)
{
    if (file.size() < kFileHeaderSize + kInfoHeaderSize)
        Fail("it is " + std::to_string(file.size()) + " bytes, shorter than its headers (54 bytes)");
    const std::uint8_t* p = file.data();
    if (p[0] != 'B' || p[1] != 'M')
        Fail("it does not start with \"BM\"");
    const std::uint32_t pixelOffset = U32(p + 10);
    const std::uint8_t* info = p + kFileHeaderSize;
    const std::uint32_t infoSize = U32(info);
    if (infoSize != kInfoHeaderSize)
        Fail("its information header is " + std::to_string(infoSize) + " bytes, not 40");
    const std::int64_t width = I32(info + 4);
    const std::int64_t signedHeight = I32(info + 8);
    const std::uint16_t planes = U16(info + 12);
    const std::uint16_t bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    if (planes != 1)
        Fail("it has " + std::to_string(planes) + " planes, not 1");
    if (bitCount != 24)
        Fail("it has " + std::to_string(bitCount) + " bits per pixel, not 24");
    if (compression != 0)
        Fail("it is compressed (method " + std::to_string(compression) + ")");
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -signedHeight : signedHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        Fail("its size " + std::to_string(width) + " x " + std::to_string(signedHeight) + " is not between 1 and " +
             std::to_string(kMaxSide) + " pixels a side");
    if (pixelOffset < kFileHeaderSize + kInfoHeaderSize)
        Fail("its pixels are said to start at byte " + std::to_string(pixelOffset) + ", inside its headers");

    const auto stride = static_cast<std::int64_t>(BytesPerRow(static_cast<int>(width), pf24bit));
    const std::int64_t needed = pixelOffset + stride * height;
    if (needed > static_cast<std::int64_t>(file.size()))
        Fail("its pixels need " + std::to_string(needed) + " bytes, the file has " + std::to_string(file.size()));

    TBitmap bitmap(static_cast<int>(width), static_cast<int>(height), pf24bit);
    const TMutablePixelView pixels = bitmap.Pixels();
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    for (int stored = 0; stored < pixels.Height(); ++stored) {
        // Stored rows run bottom-up unless the height is negative. Only the pixels are copied,
        // so the bitmap's padding stays zero whatever the file keeps there.
        const int row = topDown ? stored : pixels.Height() - 1 - stored;
        std::memcpy(pixels.Row(row), p + pixelOffset + stored * stride, rowBytes);
    }
    return bitmap;
}
