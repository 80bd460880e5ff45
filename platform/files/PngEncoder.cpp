#include "PngEncoder.h"

#include <png.h>

#include <csetjmp>

namespace {

// zlib's level for the pixels: what Pillow writes by default, and for indexes, with no filter,
// within 0.2 % of its size. On a 7.9-megapixel photograph's indexes level 5 took 20 % less time
// for a file 7 % larger, level 4 60 % less for 18 % larger; the output must stay within 10 % of
// Pillow's.
constexpr int kPngCompressionLevel = 6;

struct PngSink {
    std::vector<std::uint8_t>* bytes;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

// libpng's errors return here by longjmp: nothing in this function has a destructor, so the jump
// skips none.
bool EncodePngRows(TPixelView pixels, std::span<const TPaletteEntry> palette, std::vector<std::uint8_t>* out)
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
    const bool indexed = !palette.empty();
    png_color entries[256];
    for (std::size_t i = 0; i < palette.size() && i < 256; ++i)
        entries[i] = {palette[i].peRed, palette[i].peGreen, palette[i].peBlue};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.Width()), static_cast<png_uint_32>(pixels.Height()), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_set_PLTE(png, info, entries, static_cast<int>(palette.size()));
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_compression_level(png, kPngCompressionLevel);
    png_write_info(png, info);
    if (!indexed)
        png_set_bgr(png);  // the rows hold blue, green, red
    for (int y = 0; y < pixels.Height(); ++y)
        png_write_row(png, pixels.Row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
