#include "BmpWriter.h"

#include "Exceptions.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteSize = std::size_t{256} * 4;
// 96 dots per inch, what screens are taken to have and what the stored portrait says.
constexpr std::uint32_t kPixelsPerMetre = 3780;

void Put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> WriteBmp(const TBitmap& bitmap)
{
    const TPixelView pixels = bitmap.Pixels();
    if (pixels.Width() == 0 || pixels.Height() == 0)
        throw EInvalidGraphicOperation("A picture of " + std::to_string(pixels.Width()) + " x " +
                                       std::to_string(pixels.Height()) + " pixels cannot be written as a BMP");
    const bool indexed = pixels.Format() == pf8bit;
    const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + (indexed ? kPaletteSize : 0);
    const std::size_t pixelBytes = pixels.ByteCount();
    if (pixelBytes > std::numeric_limits<std::uint32_t>::max() - pixelOffset)
        throw EInvalidGraphicOperation("A picture of " + std::to_string(pixelBytes) +
                                       " bytes is too large for a BMP file");
    const std::size_t fileSize = pixelOffset + pixelBytes;

    std::vector<std::uint8_t> file(fileSize);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<std::uint32_t>(fileSize));
    Put32(p + 10, static_cast<std::uint32_t>(pixelOffset));  // bytes 6-9 are reserved, zero

    std::uint8_t* info = p + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(pixels.Width()));
    Put32(info + 8, static_cast<std::uint32_t>(pixels.Height()));  // positive: rows bottom-up
    Put16(info + 12, 1);                                            // planes
    Put16(info + 14, static_cast<std::uint32_t>(BitsPerPixel(pixels.Format())));
    Put32(info + 16, 0);  // no compression
    Put32(info + 20, static_cast<std::uint32_t>(pixelBytes));
    Put32(info + 24, kPixelsPerMetre);
    Put32(info + 28, kPixelsPerMetre);
    Put32(info + 32, indexed ? 256 : 0);  // colours used
    Put32(info + 36, 0);                  // all of them important

    if (indexed) {
        std::uint8_t* entry = info + kInfoHeaderSize;
        for (const TPaletteEntry& e : bitmap.Palette()) {
            entry[0] = e.peBlue;
            entry[1] = e.peGreen;
            entry[2] = e.peRed;
            entry += 4;  // the fourth byte is reserved, zero
        }
    }
    // The storage is already a BMP's pixel array, padding and all.
    std::copy_n(pixels.Bits(), pixelBytes, p + pixelOffset);
    return file;
}
