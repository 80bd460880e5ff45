#include "IndexedPictureFile.h"

#include "Exceptions.h"
#include "FileWriting.h"
#include "PngEncoder.h"

#include <algorithm>
#include <limits>

namespace {

void CheckIndexed(TPixelView pixels, std::span<const TPaletteEntry> palette)
{
    if (palette.empty() || palette.size() > 256)
        throw EInvalidGraphicOperation("色盤有 " + std::to_string(palette.size()) + " 色，須在 1 到 256 色之間");
    if (pixels.Format() != pf8bit)
        throw EInvalidGraphicOperation("索引色圖片須為每像素 8 位元");
    if (pixels.Width() <= 0 || pixels.Height() <= 0)
        throw EInvalidGraphicOperation("無法寫入 " + std::to_string(pixels.Width()) + " × " +
                                       std::to_string(pixels.Height()) + " 像素的圖片");
    if (palette.size() == 256)
        return;
    for (int y = 0; y < pixels.Height(); ++y) {
        const std::uint8_t* row = pixels.Row(y);
        const std::uint8_t largest = *std::max_element(row, row + pixels.Width());
        if (largest >= palette.size())
            throw EInvalidGraphicOperation("第 " + std::to_string(y) + " 列有索引 " + std::to_string(largest) +
                                           "，超出 " + std::to_string(palette.size()) + " 色的色盤");
    }
}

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

std::optional<TPictureFileType> PictureFileTypeOfName(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string suffix(path.substr(dot + 1));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (suffix == "png")
        return TPictureFileType::Png;
    if (suffix == "bmp")
        return TPictureFileType::Bmp;
    return std::nullopt;
}

std::string_view PictureFileSuffix(TPictureFileType type) { return type == TPictureFileType::Png ? "png" : "bmp"; }

std::vector<std::uint8_t> EncodeIndexedPng(TPixelView pixels, std::span<const TPaletteEntry> palette)
{
    CheckIndexed(pixels, palette);
    std::vector<std::uint8_t> bytes;
    // A guess that spares most of the growing: indexed pictures seldom compress below a third.
    bytes.reserve(static_cast<std::size_t>(pixels.Width()) * static_cast<std::size_t>(pixels.Height()) / 3 + 1024);
    if (!EncodePngRows(pixels, palette, &bytes))
        throw EOutOfResources("記憶體不足，無法寫成 PNG");
    return bytes;
}

std::vector<std::uint8_t> EncodeIndexedBmp(TPixelView pixels, std::span<const TPaletteEntry> palette)
{
    CheckIndexed(pixels, palette);
    constexpr std::size_t kHeaders = 14 + 40;
    constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
    const std::size_t tableBytes = 4 * palette.size();
    const std::size_t stride = BytesPerRow(pixels.Width(), pf8bit);
    const std::size_t pixelBytes = stride * static_cast<std::size_t>(pixels.Height());
    const std::size_t pixelOffset = kHeaders + tableBytes;
    if (pixelBytes > std::numeric_limits<std::uint32_t>::max() - pixelOffset)
        throw EInvalidGraphicOperation("圖片有 " + std::to_string(pixelBytes) + " 位元組，BMP 檔放不下");

    std::vector<std::uint8_t> file(pixelOffset + pixelBytes);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, static_cast<std::uint32_t>(file.size()));
    Put32(p + 10, static_cast<std::uint32_t>(pixelOffset));
    std::uint8_t* info = p + 14;
    Put32(info, 40);
    Put32(info + 4, static_cast<std::uint32_t>(pixels.Width()));
    Put32(info + 8, static_cast<std::uint32_t>(pixels.Height()));  // positive: rows bottom-up
    Put16(info + 12, 1);
    Put16(info + 14, 8);
    Put32(info + 16, 0);
    Put32(info + 20, static_cast<std::uint32_t>(pixelBytes));
    Put32(info + 24, kPixelsPerMetre);
    Put32(info + 28, kPixelsPerMetre);
    Put32(info + 32, static_cast<std::uint32_t>(palette.size()));  // colours used: the table's length
    Put32(info + 36, 0);
    std::uint8_t* entry = info + 40;
    for (const TPaletteEntry& e : palette) {
        entry[0] = e.peBlue;
        entry[1] = e.peGreen;
        entry[2] = e.peRed;
        entry += 4;
    }
    // Bottom-up, each row padded with zeros to 4 bytes (the vector starts zeroed).
    for (int y = 0; y < pixels.Height(); ++y)
        std::copy_n(pixels.Row(y), pixels.Width(), p + pixelOffset + (pixels.Height() - 1 - y) * stride);
    return file;
}

void SaveIndexedPicture(const std::string& path, TPictureFileType type, TPixelView pixels,
                        std::span<const TPaletteEntry> palette)
{
    const std::vector<std::uint8_t> bytes =
        type == TPictureFileType::Png ? EncodeIndexedPng(pixels, palette) : EncodeIndexedBmp(pixels, palette);
    WriteFileReplacing(path, bytes);
}
