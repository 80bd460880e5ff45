#include "PngEncoder.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace {

// zlib's level for 24-bit rows: what Pillow writes by default.
constexpr int kPngCompressionLevel = 6;

// libdeflate's level for indexes. On the indexes of the benchmark's photographs its level 5
// gives files within 1 % of zlib's level 6 (Pillow's default) in a fifth to a half of the time
// (a 2560 x 1600 photograph's: 77 ms against 353 ms); its level 4 is 2 % larger, level 6 1-4 %
// smaller in 1.5 x level 5's time.
constexpr int kIndexCompressionLevel = 5;

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value >> 24);
    out[at + 1] = static_cast<std::uint8_t>(value >> 16);
    out[at + 2] = static_cast<std::uint8_t>(value >> 8);
    out[at + 3] = static_cast<std::uint8_t>(value);
}

// Appends a chunk whose `length` data bytes the caller has already put after the 8 bytes of
// its length and type, at `at`: the length, the type and the CRC over type and data.
void CloseChunk(std::vector<std::uint8_t>& out, std::size_t at, const char* type, std::size_t length)
{
    Put32(out, at, static_cast<std::uint32_t>(length));
    std::memcpy(&out[at + 4], type, 4);
    out.resize(at + 8 + length + 4);
    Put32(out, at + 8 + length, libdeflate_crc32(0, &out[at + 4], length + 4));
}

void AppendChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t length)
{
    const std::size_t at = out.size();
    out.resize(at + 8 + length);
    if (length)
        std::memcpy(&out[at + 8], data, length);
    CloseChunk(out, at, type, length);
}

struct FreeCompressor {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// Colour type 3 at 8 bits, a PLTE of exactly the palette's entries, every row with filter 0
// (none), as Pillow writes indexed pictures, and one IDAT: the rows compressed in one call.
bool EncodeIndexed(TPixelView pixels, std::span<const TPaletteEntry> palette, std::vector<std::uint8_t>& out)
{
    const auto width = static_cast<std::size_t>(pixels.Width());
    const auto height = static_cast<std::size_t>(pixels.Height());
    const std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor(
        libdeflate_alloc_compressor(kIndexCompressionLevel));
    if (!compressor)
        return false;
    std::vector<std::uint8_t> rows((width + 1) * height);
    for (std::size_t y = 0; y < height; ++y) {
        rows[y * (width + 1)] = 0;
        std::memcpy(&rows[y * (width + 1) + 1], pixels.Row(static_cast<int>(y)), width);
    }
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    std::uint8_t header[13] = {};
    header[0] = static_cast<std::uint8_t>(width >> 24);
    header[1] = static_cast<std::uint8_t>(width >> 16);
    header[2] = static_cast<std::uint8_t>(width >> 8);
    header[3] = static_cast<std::uint8_t>(width);
    header[4] = static_cast<std::uint8_t>(height >> 24);
    header[5] = static_cast<std::uint8_t>(height >> 16);
    header[6] = static_cast<std::uint8_t>(height >> 8);
    header[7] = static_cast<std::uint8_t>(height);
    header[8] = 8;  // bits a pixel
    header[9] = 3;  // indexed; compression, filter method and interlace are 0
    AppendChunk(out, "IHDR", header, sizeof header);
    std::vector<std::uint8_t> entries;
    for (const TPaletteEntry& e : palette)
        entries.insert(entries.end(), {e.peRed, e.peGreen, e.peBlue});
    AppendChunk(out, "PLTE", entries.data(), entries.size());
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rows.size());
    if (bound > 0x7FFFFFFF)  // a chunk's length is 31 bits; no picture within the limits comes near
        return false;
    const std::size_t at = out.size();
    out.resize(at + 8 + bound);
    const std::size_t length =
        libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), &out[at + 8], bound);
    if (length == 0)
        return false;
    CloseChunk(out, at, "IDAT", length);
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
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

// 8-bit RGB from the view's blue, green, red, rows filtered as libpng chooses. libpng's errors
// return here by longjmp: nothing in this function has a destructor, so the jump skips none.
bool EncodeTrueColor(TPixelView pixels, std::vector<std::uint8_t>* out)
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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.Width()), static_cast<png_uint_32>(pixels.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kPngCompressionLevel);
    png_write_info(png, info);
    png_set_bgr(png);  // the rows hold blue, green, red
    for (int y = 0; y < pixels.Height(); ++y)
        png_write_row(png, pixels.Row(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePngRows(TPixelView pixels, std::span<const TPaletteEntry> palette, std::vector<std::uint8_t>* out)
{
    if (palette.empty())
        return EncodeTrueColor(pixels, out);
    try {
        return EncodeIndexed(pixels, palette, *out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
