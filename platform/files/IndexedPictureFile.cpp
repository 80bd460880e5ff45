#include "IndexedPictureFile.h"

#include "BmpWriter.h"

#include "Exceptions.h"
#include "FileWriting.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <limits>

namespace {

// zlib's level for the pixels, with no filter: what Pillow writes by default, and within 0.2 % of
// its size. On a 7.9-megapixel photograph's indexes level 5 took 20 % less time for a file 7 %
// larger, level 4 60 % less for 18 % larger; the output must stay within 10 % of Pillow's.
constexpr int kPngCompressionLevel = 6;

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

struct PngSink {
    std::vector<std::uint8_t>* bytes;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Encodes with libpng, whose errors return here by longjmp: nothing in this function has a
// destructor, so the jump skips none. False when libpng failed (out of memory).
bool EncodePng(TPixelView pixels, std::span<const TPaletteEntry> palette, std::vector<std::uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngSink sink{out};
    png_color entries[256];
    for (std::size_t i = 0; i < palette.size(); ++i)
        entries[i] = {palette[i].peRed, palette[i].peGreen, palette[i].peBlue};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.Width()), static_cast<png_uint_32>(pixels.Height()), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, entries, static_cast<int>(palette.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, kPngCompressionLevel);
    png_write_info(png, info);
    for (int y = 0; y < pixels.Height(); ++y)
        png_write_row(png, pixels.Row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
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
    if (!EncodePng(pixels, palette, &bytes))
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
