/*
 * Checks an 8-bit picture against its palette, encodes it in memory as PNG or BMP and hands the
 * bytes on to be written. Both encoders run the same check first, so an index past the colour
 * table reaches neither format. Saving finishes the encoding before it touches the disk, so a
 * refused picture leaves an existing file as it was. The type comes from the caller; the path's
 * suffix is not consulted when saving.
 */
#include "IndexedPictureFile.h"

#include "BmpWriter.h"
#include "Exceptions.h"
#include "FileWriting.h"
#include "PngEncoder.h"

#include <algorithm>
#include <limits>

namespace {

// The order matters: the format is checked before rows are read as one byte a pixel, and the size
// before the search for a largest index, which needs at least one pixel in the row.
void CheckIndexed(TPixelView pixels, std::span<const TPaletteEntry> palette)
{
    if (palette.empty() || palette.size() > 256)
        throw EInvalidGraphicOperation("色盤有 " + std::to_string(palette.size()) + " 色，須在 1 到 256 色之間");
    if (pixels.Format() != pf8bit)
        throw EInvalidGraphicOperation("索引色圖片須為每像素 8 位元");
    if (pixels.Width() <= 0 || pixels.Height() <= 0)
        throw EInvalidGraphicOperation("無法寫入 " + std::to_string(pixels.Width()) + " × " +
                                       std::to_string(pixels.Height()) + " 像素的圖片");
    // A byte cannot exceed 255, so with a full palette no pixel can be out of range and the scan
    // is spared.
    if (palette.size() == 256)
        return;
    for (int y = 0; y < pixels.Height(); ++y) {
        const std::uint8_t* row = pixels.Row(y);
        const std::uint8_t largest = *std::max_element(row, row + pixels.Width());
        // With 16 colours, index 15 passes and 16 is refused. The row in the message counts from
        // 0.
        if (largest >= palette.size())
            throw EInvalidGraphicOperation("第 " + std::to_string(y) + " 列有索引 " + std::to_string(largest) +
                                           "，超出 " + std::to_string(palette.size()) + " 色的色盤");
    }
}

}  // namespace

std::optional<TPictureFileType> PictureFileTypeOfName(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "a.png/picture" has no suffix.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string suffix(path.substr(dot + 1));
    // Folds only ASCII letters, so the result does not depend on the locale.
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
    return WriteBmp(pixels, palette);
}

void SaveIndexedPicture(const std::string& path, TPictureFileType type, TPixelView pixels,
                        std::span<const TPaletteEntry> palette)
{
    const std::vector<std::uint8_t> bytes =
        type == TPictureFileType::Png ? EncodeIndexedPng(pixels, palette) : EncodeIndexedBmp(pixels, palette);
    WriteFileReplacing(path, bytes);
}
