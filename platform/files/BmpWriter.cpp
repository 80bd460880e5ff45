/*
 * Lays out an uncompressed BMP in a single memory buffer: headers, colour table if there is one,
 * then the rows from the bottom up. The overload for a bitmap only decides whether a palette goes
 * along; the overload for a view does the checking and the writing. Its own refusals come before
 * the buffer is allocated, so a caller gets a whole file or an exception.
 */
#include "BmpWriter.h"

#include "Exceptions.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// 96 dots per inch, what screens are taken to have and what the stored portrait says.
constexpr std::uint32_t kPixelsPerMetre = 3780;

// Low byte first, whatever the machine's own order: 3780 (0x0EC4) is stored as C4 0E. Bits above
// the sixteenth are dropped, which Put32 relies on for its lower half.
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

std::vector<std::uint8_t> WriteBmp(TPixelView pixels, std::span<const TPaletteEntry> palette)
{
    if (pixels.Width() == 0 || pixels.Height() == 0)
        throw EInvalidGraphicOperation("A picture of " + std::to_string(pixels.Width()) + " x " +
                                       std::to_string(pixels.Height()) + " pixels cannot be written as a BMP");
    const bool indexed = pixels.Format() == pf8bit;
    // An 8-bit view needs 1 to 256 entries; any other format must come with an empty table.
    if (indexed ? palette.empty() || palette.size() > 256 : !palette.empty())
        throw EInvalidGraphicOperation("A BMP at " + std::to_string(BitsPerPixel(pixels.Format())) +
                                       " bits cannot have a colour table of " + std::to_string(palette.size()));
    const std::size_t stride = BytesPerRow(pixels.Width(), pixels.Format());
    // A table entry takes 4 bytes, so the pixels start at byte 54 without a table and at 54 + 1024
    // = 1078 with a full one.
    const std::size_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * palette.size();
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(pixels.Height());
    // The header's size fields hold 32 bits. Subtracting the offset from the limit, instead of
    // adding it to the size, keeps the comparison from wrapping; the offset is at most 1078 here.
    if (pixelBytes > std::numeric_limits<std::uint32_t>::max() - pixelOffset)
        throw EInvalidGraphicOperation("A picture of " + std::to_string(pixelBytes) +
                                       " bytes is too large for a BMP file");
    const std::size_t fileSize = pixelOffset + pixelBytes;

    std::vector<std::uint8_t> file(fileSize);  // zeroed: the rows' padding stays zero
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<std::uint32_t>(fileSize));
    Put32(p + 10, static_cast<std::uint32_t>(pixelOffset));  // bytes 6-9 are reserved, zero

    std::uint8_t* info = p + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(pixels.Width()));
    Put32(info + 8, static_cast<std::uint32_t>(pixels.Height()));  // positive: rows bottom-up
    Put16(info + 12, 1);                                           // planes
    Put16(info + 14, static_cast<std::uint32_t>(BitsPerPixel(pixels.Format())));
    Put32(info + 16, 0);  // no compression
    Put32(info + 20, static_cast<std::uint32_t>(pixelBytes));
    Put32(info + 24, kPixelsPerMetre);
    Put32(info + 28, kPixelsPerMetre);
    Put32(info + 32, static_cast<std::uint32_t>(palette.size()));  // colours used: the table's length
    Put32(info + 36, 0);                                           // all of them important

    std::uint8_t* entry = info + kInfoHeaderSize;
    for (const TPaletteEntry& e : palette) {
        entry[0] = e.peBlue;
        entry[1] = e.peGreen;
        entry[2] = e.peRed;
        entry += 4;  // the fourth byte is reserved, zero
    }
    // Bottom-up, whatever stride the view has.
    const std::size_t used = static_cast<std::size_t>(pixels.Width()) * BitsPerPixel(pixels.Format()) / 8;
    // Row 0 of the view lands last in the file. Only the bytes that hold pixels are copied: a
    // 24-bit row 5 pixels wide copies 15 bytes into a stride of 16.
    for (int y = 0; y < pixels.Height(); ++y)
        std::copy_n(pixels.Row(y), used, p + pixelOffset + static_cast<std::size_t>(pixels.Height() - 1 - y) * stride);
    return file;
}

std::vector<std::uint8_t> WriteBmp(const TBitmap& bitmap)
{
    // The other overload throws when a table accompanies a format other than 8 bits, so the
    // palette is handed over only here.
    if (bitmap.Pixels().Format() == pf8bit)
        return WriteBmp(bitmap.Pixels(), bitmap.Palette());
    return WriteBmp(bitmap.Pixels(), {});
}
