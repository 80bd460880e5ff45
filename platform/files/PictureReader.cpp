#include "PictureReader.h"

#include "BmpReader.h"
#include "Exceptions.h"
#include "PictureDecoders.h"
#include "PictureMessages.h"
#include "SystemError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QThread>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <string_view>

std::string OpenMessage(const std::string& name, std::string_view reason)
{
    return "無法開啟「" + name + "」：" + std::string(reason);
}

std::string TooLarge(std::int64_t width, std::int64_t height, const TPictureLimits& limits)
{
    return "圖片太大：" + std::to_string(width) + " × " + std::to_string(height) + " 像素，上限是 " +
           std::to_string(limits.pixels) + " 像素、每邊 " + std::to_string(limits.side) + " 像素";
}

namespace {

// Without an application object Qt takes the first thread that uses it as its main thread, and
// the decoders' plugins belong to that thread. Were it a worker of a batch, it would end long
// before the plugins are freed at exit, and that free corrupts the heap. So the program's own
// main thread is made Qt's as the program starts, as an application object would make it.
// NOLINTNEXTLINE(cert-err58-cpp): made before main for its effect; if Qt cannot start, nothing can run.
[[maybe_unused]] const bool kMainThreadIsQts = (QThread::currentThread(), true);

// Why a file could not be read, as a user reads it. The one list of reading errors.
// Reading has its own words for what only concerns the file read; every other error is the
// system's, as a save words it too.
std::string ReadingReason(int error)
{
    switch (error) {
    case ENOENT: return "檔案不存在";
    case EACCES:
    case EPERM: return "沒有讀取這個檔案的權限";
    case EISDIR: return "這是資料夾，不是檔案";
    case ENOTDIR: return "路徑中有一段不是資料夾";
    case ENOMEM: return "記憶體不足";
    default: return SystemErrorText(error);
    }
}

std::string TableMessage(const std::string& name, std::string_view reason)
{
    return "無法從「" + name + "」讀取色盤：" + std::string(reason);
}

// The whole file, read with the reasons a user can act on. The file is opened without waiting,
// so a named pipe cannot stall the read; anything but a plain file is refused.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path,
                                        std::string (*message)(const std::string&, std::string_view))
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw EFOpenError(message(path, ReadingReason(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw EFOpenError(message(path, ReadingReason(errno)));
    if (S_ISDIR(status.st_mode))
        throw EFOpenError(message(path, ReadingReason(EISDIR)));
    if (!S_ISREG(status.st_mode))
        throw EFOpenError(message(path, "不是一般的檔案"));
    if (status.st_size > kMaxPictureFileBytes)
        throw EInvalidGraphic(message(path, "檔案太大：" + std::to_string(status.st_size) + " 位元組，上限是 " +
                                                std::to_string(kMaxPictureFileBytes) + " 位元組"));
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(status.st_size));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(message(path, "記憶體不足"));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EFOpenError(message(path, ReadingReason(errno)));
        if (n == 0)
            break;  // it shrank while being read: what there is, is checked as a picture
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint32_t B32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The layout our own BMP reader takes: the 40-byte information header, 24 bits, uncompressed.
// Every other BMP goes to Qt's reader.
bool IsOurBmp(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M' && U32(&bytes[14]) == 40 && U16(&bytes[28]) == 24 &&
           U32(&bytes[30]) == 0;
}

TBitmap DecodeOurBmp(std::span<const std::uint8_t> bytes, const std::string& name, const TPictureLimits& limits)
{
    const std::int64_t width = static_cast<std::int32_t>(U32(&bytes[18]));
    const std::int64_t height = static_cast<std::int32_t>(U32(&bytes[22]));
    if (!Fits(width, height < 0 ? -height : height, limits))
        throw EInvalidGraphic(OpenMessage(name, TooLarge(width, height < 0 ? -height : height, limits)));
    try {
        return ReadBmp(bytes);
    } catch (const EInvalidGraphic&) {
        throw EInvalidGraphic(OpenMessage(name, "BMP 檔案損壞或不完整"));
    }
}

// One channel of 16 bits to 8, to nearest (no value falls halfway).
inline std::uint8_t To8(std::uint16_t value) { return static_cast<std::uint8_t>((value * 255u + 32767u) / 65535u); }

// A channel over white: round((c*a + 255*(255-a)) / 255). No value falls halfway, since 255 is
// odd, so adding 127 before the division rounds to nearest.
inline std::uint8_t OverWhite(unsigned c, unsigned a)
{
    return static_cast<std::uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
}

// The decoded image into the 24-bit bitmap, a band of rows at a time, so that besides the
// decoder's image and the bitmap only one band is held in the plain format read here.
void CopyFlattened(const QImage& image, TBitmap& bitmap)
{
    const bool deep = image.depth() > 32 || image.format() == QImage::Format_Grayscale16;
    const QImage::Format plain = deep ? QImage::Format_RGBA64 : QImage::Format_RGBA8888;
    const int width = image.width();
    constexpr int kBand = 64;
    const TMutablePixelView pixels = bitmap.Pixels();
    for (int top = 0; top < image.height(); top += kBand) {
        const int rows = std::min(kBand, image.height() - top);
        const QImage band = image.format() == plain ? image : image.copy(0, top, width, rows).convertToFormat(plain);
        if (band.isNull())
            throw EOutOfResources("");  // DecodePicture names the file and the reason
        const int first = image.format() == plain ? top : 0;
        for (int y = 0; y < rows; ++y) {
            std::uint8_t* out = pixels.Row(top + y);
            if (deep) {
                const auto* in = reinterpret_cast<const QRgba64*>(band.constScanLine(first + y));
                for (int x = 0; x < width; ++x, out += 3) {
                    const unsigned a = To8(in[x].alpha());
                    out[0] = OverWhite(To8(in[x].blue()), a);
                    out[1] = OverWhite(To8(in[x].green()), a);
                    out[2] = OverWhite(To8(in[x].red()), a);
                }
            } else {
                const std::uint8_t* in = band.constScanLine(first + y);
                for (int x = 0; x < width; ++x, out += 3, in += 4) {
                    out[0] = OverWhite(in[2], in[3]);
                    out[1] = OverWhite(in[1], in[3]);
                    out[2] = OverWhite(in[0], in[3]);
                }
            }
        }
    }
}

// Whether a JPEG stream ends: its last scan (FF DA) is followed by the end-of-image marker (FF
// D9). Neither pair can occur inside the coded data, where a coded FF is followed by 00. The
// JPEG reader fills a picture cut short with grey and calls it read; this tells it apart.
bool JpegIsWhole(std::span<const std::uint8_t> bytes)
{
    std::size_t scan = std::string_view::npos;
    for (std::size_t i = bytes.size() - 1; i-- > 0;)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            scan = i;
            break;
        }
    if (scan == std::string_view::npos)
        return false;
    for (std::size_t i = scan + 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD9)
            return true;
    return false;
}

TBitmap DecodeWithQt(std::span<const std::uint8_t> bytes, const std::string& name, const TPictureLimits& limits)
{
    // The bytes stay where they are; the buffer only reads them.
    const QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Bytes that begin as a PNG go straight to Qt's own PNG reader; otherwise Qt first loads
    // every image-format plugin to ask whether it reads them, some 5 ms at a command line's start.
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
    reader.setAutoTransform(true);
    reader.setAllocationLimit(limits.decodedMegabytes);
    if (!reader.canRead())
        throw EInvalidGraphic(OpenMessage(name, kUnsupported));
    const bool jpeg = reader.format() == "jpeg";  // known once the reader has looked, gone after the read
    const QSize size = reader.size();
    if (size.isValid() && !Fits(size.width(), size.height(), limits))
        throw EInvalidGraphic(OpenMessage(name, TooLarge(size.width(), size.height(), limits)));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        const bool unsupported = reader.error() == QImageReader::UnsupportedFormatError;
        throw EInvalidGraphic(OpenMessage(name, unsupported ? kUnsupported : kDamaged));
    }
    if (!Fits(image.width(), image.height(), limits))
        throw EInvalidGraphic(OpenMessage(name, TooLarge(image.width(), image.height(), limits)));
    if (jpeg && !JpegIsWhole(bytes))
        throw EInvalidGraphic(OpenMessage(name, kDamaged));
    TBitmap bitmap(image.width(), image.height(), pf24bit);
    CopyFlattened(image, bitmap);
    return bitmap;
}

// Colour tables ----------------------------------------------------------------------------

constexpr std::string_view kNoTable = "這張圖片沒有色盤（只有索引色的 PNG、1、4 或 8 位元的 BMP 和 GIF 有）";
constexpr std::string_view kTableDamaged = "色盤資料損壞或不完整";

std::vector<TPaletteEntry> PngTable(std::span<const std::uint8_t> bytes, const std::string& name)
{
    std::size_t at = 8;
    bool indexed = false;
    bool first = true;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = B32(&bytes[at]);
        const std::uint8_t* type = &bytes[at + 4];
        if (length > bytes.size() - at - 12)
            break;
        const std::uint8_t* data = type + 4;
        const auto crc = static_cast<std::uint32_t>(::crc32(0, type, length + 4));
        if (crc != B32(data + length))
            break;
        const std::string_view kind(reinterpret_cast<const char*>(type), 4);
        if (first != (kind == "IHDR"))
            break;
        if (first) {
            if (length != 13)
                break;
            indexed = data[9] == 3;
            if (!indexed)
                throw EInvalidGraphic(TableMessage(name, kNoTable));
            first = false;
        } else if (kind == "PLTE") {
            if (length == 0 || length % 3 != 0 || length > 256 * 3)
                break;
            std::vector<TPaletteEntry> table(length / 3);
            for (std::size_t i = 0; i < table.size(); ++i)
                table[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
            return table;
        } else if (kind == "IDAT" || kind == "IEND") {
            break;
        }
        at += 12 + length;
    }
    throw EInvalidGraphic(TableMessage(name, kTableDamaged));
}

std::vector<TPaletteEntry> BmpTable(std::span<const std::uint8_t> bytes, const std::string& name)
{
    if (bytes.size() < 54)
        throw EInvalidGraphic(TableMessage(name, kTableDamaged));
    const std::uint32_t pixelOffset = U32(&bytes[10]);
    const std::uint32_t infoSize = U32(&bytes[14]);
    const std::uint16_t bitCount = U16(&bytes[28]);
    const std::uint32_t used = U32(&bytes[46]);
    if (infoSize < 40 || infoSize > 124)
        throw EInvalidGraphic(TableMessage(name, kTableDamaged));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8)
        throw EInvalidGraphic(TableMessage(name, kNoTable));
    const std::uint32_t most = 1u << bitCount;
    const std::uint32_t count = used == 0 ? most : used;
    const std::size_t start = 14 + std::size_t{infoSize};
    if (count > most || start + 4 * std::size_t{count} > std::min<std::size_t>(bytes.size(), pixelOffset))
        throw EInvalidGraphic(TableMessage(name, kTableDamaged));
    std::vector<TPaletteEntry> table(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[start + 4 * i];
        table[i] = {e[2], e[1], e[0]};
    }
    return table;
}

std::vector<TPaletteEntry> GifTable(std::span<const std::uint8_t> bytes, const std::string& name)
{
    auto table = [&](std::size_t at, std::uint8_t flags) {
        const std::size_t count = std::size_t{2} << (flags & 7);
        if (at + 3 * count > bytes.size())
            throw EInvalidGraphic(TableMessage(name, kTableDamaged));
        std::vector<TPaletteEntry> entries(count);
        for (std::size_t i = 0; i < count; ++i)
            entries[i] = {bytes[at + 3 * i], bytes[at + 3 * i + 1], bytes[at + 3 * i + 2]};
        return entries;
    };
    if (bytes.size() < 13)
        throw EInvalidGraphic(TableMessage(name, kTableDamaged));
    if (bytes[10] & 0x80)
        return table(13, bytes[10]);
    // No global table: the first image's own, after any extensions.
    std::size_t at = 13;
    while (at < bytes.size()) {
        if (bytes[at] == 0x21) {
            at += 2;
            while (at < bytes.size() && bytes[at] != 0)
                at += 1 + std::size_t{bytes[at]};
            ++at;
        } else if (bytes[at] == 0x2C) {
            if (at + 10 > bytes.size())
                break;
            if (bytes[at + 9] & 0x80)
                return table(at + 10, bytes[at + 9]);
            throw EInvalidGraphic(TableMessage(name, kNoTable));
        } else {
            break;
        }
    }
    throw EInvalidGraphic(TableMessage(name, kNoTable));
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view magic)
{
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

}  // namespace

TBitmap DecodePicture(std::span<const std::uint8_t> bytes, const std::string& name, const TPictureLimits& limits)
{
    if (bytes.empty())
        throw EInvalidGraphic(OpenMessage(name, kEmpty));
    try {
        if (IsOurBmp(bytes))
            return DecodeOurBmp(bytes, name, limits);
        if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"))
            if (std::optional<TBitmap> picture = DecodePlainPng(bytes, name, limits))
                return std::move(*picture);
        if (StartsWith(bytes, "\xFF\xD8\xFF")) {
            if (!JpegIsWhole(bytes))
                throw EInvalidGraphic(OpenMessage(name, kDamaged));
            if (std::optional<TBitmap> picture = DecodePlainJpeg(bytes, name, limits))
                return std::move(*picture);
        }
        return DecodeWithQt(bytes, name, limits);
    } catch (const EOutOfResources&) {
        throw EOutOfResources(OpenMessage(name, "記憶體不足"));
    }
}

TBitmap ReadPicture(const std::string& path) { return DecodePicture(ReadWholeFile(path, OpenMessage), path); }

std::vector<TPaletteEntry> DecodeColorTable(std::span<const std::uint8_t> bytes, const std::string& name)
{
    if (bytes.empty())
        throw EInvalidGraphic(TableMessage(name, kEmpty));
    if (StartsWith(bytes, "\x89PNG\r\n\x1a\n"))
        return PngTable(bytes, name);
    if (StartsWith(bytes, "BM"))
        return BmpTable(bytes, name);
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a"))
        return GifTable(bytes, name);
    // A picture of another kind has no table; bytes that are no picture say so.
    const QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    throw EInvalidGraphic(TableMessage(name, QImageReader(&buffer).canRead() ? kNoTable : kUnsupported));
}

std::vector<TPaletteEntry> ReadColorTable(const std::string& path)
{
    return DecodeColorTable(ReadWholeFile(path, TableMessage), path);
}

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt's image readers speak in the category qt.gui.imageio and its subcategories (libpng's
// warnings pass through it too).
void DropDecoderRemarks(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const std::string_view category = context.category ? context.category : "";
    if (type != QtFatalMsg && category.starts_with("qt.gui.imageio"))
        return;
    if (previousHandler)  // Qt's own default handler when no other was installed
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void QuietPictureDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] { previousHandler = qInstallMessageHandler(DropDecoderRemarks); });
}
