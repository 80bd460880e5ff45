#include "PictureDecoders.h"

#include "Exceptions.h"
#include "PictureMessages.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstring>
#include <vector>

namespace {

// Zeroes the bytes after each row's pixels, which no decoder writes.
void ZeroPadding(TMutablePixelView pixels)
{
    const std::size_t used = 3 * static_cast<std::size_t>(pixels.Width());
    if (used == pixels.Stride())
        return;
    for (int y = 0; y < pixels.Height(); ++y)
        std::memset(pixels.Row(y) + used, 0, pixels.Stride() - used);
}

TBitmap NewPicture(std::int64_t width, std::int64_t height, const std::string& name, const TPictureLimits& limits)
{
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    if (!Fits(width, height, limits))
        throw EInvalidGraphic(OpenMessage(name, TooLarge(width, height, limits)));
    try {
        return TBitmap(static_cast<int>(width), static_cast<int>(height), pf24bit, TBitmap::TUnzeroed{});
    } catch (const EOutOfResources&) {
        throw EOutOfResources(OpenMessage(name, "記憶體不足"));
    }
}

// PNG --------------------------------------------------------------------------------------

struct TPngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (length > source->bytes.size() - source->at)
        png_error(png, "cut short");
    std::memcpy(out, source->bytes.data() + source->at, length);
    source->at += length;
}

// libpng's errors end in a longjmp back to the function that set it; its warnings (a colour
// profile it does not like) say nothing about the pixels and are dropped.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct TPngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    TPngSource source;
    ~TPngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

enum class TPngKind { Plain, Other, Damaged };

// Reads the header and sets the transforms that give blue, green, red at 8 bits; Other for a
// PNG those cannot give exactly as Qt's reader does (16 bits, transparency, grey of fewer bits).
// Nothing here has a destructor, so libpng's longjmp skips none.
TPngKind ReadPngHeader(TPngReader& reader)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return TPngKind::Damaged;
    png_set_read_fn(reader.png, &reader.source, ReadPngBytes);
    // Every chunk's CRC is checked already; the zlib stream's own checksum repeats that check
    // over the pixels' bytes at a tenth of the read's time.
    png_set_option(reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(reader.png, reader.info);
    const int type = png_get_color_type(reader.png, reader.info);
    const int depth = png_get_bit_depth(reader.png, reader.info);
    if (png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0)
        return TPngKind::Other;
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(reader.png);
    else if (type == PNG_COLOR_TYPE_GRAY && depth == 8)
        png_set_gray_to_rgb(reader.png);
    else if (type != PNG_COLOR_TYPE_RGB || depth != 8)
        return TPngKind::Other;
    png_set_bgr(reader.png);
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    return TPngKind::Plain;
}

// The rows straight into the bitmap's, top row first. False when the data is damaged.
bool ReadPngRows(TPngReader& reader, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_image(reader.png, rows);
    return true;
}

// JPEG -------------------------------------------------------------------------------------

struct TJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->jump, 1); }
void JpegRemark(j_common_ptr) {}  // "Premature end of JPEG file" and the like: the check below tells

struct TJpegReader {
    jpeg_decompress_struct info{};
    TJpegErrors errors{};
    ~TJpegReader() { jpeg_destroy_decompress(&info); }
};

constexpr unsigned kExifMarker = JPEG_APP0 + 1;

// The Exif orientation in the first APP1 marker that holds Exif data, 1 (upright) when there is
// none or it cannot be read.
unsigned ExifOrientation(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        const std::uint8_t* d = marker->data;
        const std::size_t n = marker->data_length;
        if (marker->marker != kExifMarker || n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0)
            continue;
        const std::uint8_t* tiff = d + 6;
        const std::size_t size = n - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
            return 1;
        const auto u16 = [&](std::size_t at) -> unsigned {
            return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
        };
        const auto u32 = [&](std::size_t at) -> std::size_t {
            const std::size_t low = u16(little ? at : at + 2), high = u16(little ? at + 2 : at);
            return high << 16 | low;
        };
        const std::size_t ifd = u32(4);
        if (ifd > size - 2)
            return 1;
        const unsigned entries = u16(ifd);
        for (unsigned i = 0; i < entries; ++i) {
            const std::size_t entry = ifd + 2 + 12 * std::size_t{i};
            if (entry + 12 > size)
                return 1;
            if (u16(entry) == 0x0112)
                return u16(entry + 8);
        }
        return 1;
    }
    return 1;
}

enum class TJpegKind { Plain, Other, Damaged };

// Reads the header; Other for a JPEG this path does not take. Nothing here has a destructor.
TJpegKind ReadJpegHeader(TJpegReader& reader, std::span<const std::uint8_t> bytes)
{
    if (setjmp(reader.errors.jump))
        return TJpegKind::Damaged;
    jpeg_create_decompress(&reader.info);
    jpeg_mem_src(&reader.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&reader.info, kExifMarker, 0xFFFF);
    jpeg_read_header(&reader.info, TRUE);
    const J_COLOR_SPACE space = reader.info.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB)
        return TJpegKind::Other;
    if (ExifOrientation(reader.info) != 1)
        return TJpegKind::Other;
    reader.info.out_color_space = JCS_EXT_BGR;
    return TJpegKind::Plain;
}

bool ReadJpegRows(TJpegReader& reader, TMutablePixelView pixels)
{
    if (setjmp(reader.errors.jump))
        return false;
    jpeg_start_decompress(&reader.info);
    if (static_cast<int>(reader.info.output_width) != pixels.Width() ||
        static_cast<int>(reader.info.output_height) != pixels.Height() || reader.info.output_components != 3)
        return false;
    JSAMPROW rows[16];
    while (reader.info.output_scanline < reader.info.output_height) {
        const int first = static_cast<int>(reader.info.output_scanline);
        const int count = std::min(16, pixels.Height() - first);
        for (int i = 0; i < count; ++i)
            rows[i] = pixels.Row(first + i);
        if (jpeg_read_scanlines(&reader.info, rows, static_cast<JDIMENSION>(count)) == 0)
            return false;
    }
    jpeg_finish_decompress(&reader.info);
    return true;
}

}  // namespace

std::optional<TBitmap> DecodePlainPng(std::span<const std::uint8_t> bytes, const std::string& name,
                                      const TPictureLimits& limits)
{
    TPngReader reader;
    reader.source.bytes = bytes;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (reader.png)
        reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        throw EOutOfResources(OpenMessage(name, "記憶體不足"));
    // libpng's own limit on a side is far above ours; the size is checked before any storage.
    const TPngKind kind = ReadPngHeader(reader);
    if (kind == TPngKind::Other)
        return std::nullopt;
    if (kind == TPngKind::Damaged)
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    TBitmap picture = NewPicture(png_get_image_width(reader.png, reader.info),
                                 png_get_image_height(reader.png, reader.info), name, limits);
    const TMutablePixelView pixels = picture.Pixels();
    if (png_get_rowbytes(reader.png, reader.info) != 3 * static_cast<std::size_t>(pixels.Width()))
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.Height()));
    for (int y = 0; y < pixels.Height(); ++y)
        rows[static_cast<std::size_t>(y)] = pixels.Row(y);
    if (!ReadPngRows(reader, rows.data()))
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    ZeroPadding(pixels);
    return picture;
}

std::optional<TBitmap> DecodePlainJpeg(std::span<const std::uint8_t> bytes, const std::string& name,
                                       const TPictureLimits& limits)
{
    TJpegReader reader;
    reader.info.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = JpegError;
    reader.errors.manager.output_message = JpegRemark;
    const TJpegKind kind = ReadJpegHeader(reader, bytes);
    if (kind == TJpegKind::Other)
        return std::nullopt;
    if (kind == TJpegKind::Damaged)
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    TBitmap picture = NewPicture(reader.info.image_width, reader.info.image_height, name, limits);
    if (!ReadJpegRows(reader, picture.Pixels()))
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    ZeroPadding(picture.Pixels());
    return picture;
}
