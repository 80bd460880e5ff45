// Reading the pictures a user opens, their colour tables, and the indexed PNG and BMP output,
// against pictures Pillow makes at test time (tests/picture_files.py) and reads back.
#include "PictureReader.h"

#include "Exceptions.h"
#include "Expect.h"
#include "IndexedPictureFile.h"
#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pictures and what each must read as, made once for the suite.
class PictureFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new ScratchFolder("pixel-paths-pictures");
        const std::string command = "/usr/bin/python3 " PICTURE_FILES_SCRIPT " make '" + folder_->Path().string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << command << ": needs /usr/bin/python3 with Pillow (Debian's python3-pil)";
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Path(const std::string& name) { return (*folder_ / name).string(); }

    static ScratchFolder* folder_;
};
ScratchFolder* PictureFiles::folder_ = nullptr;

// "W H\n" and the red, green, blue bytes, top row first, as the helper writes them.
struct Rgb {
    int width = 0;
    int height = 0;
    std::string bytes;
};

Rgb Expected(const std::string& path)
{
    const std::string text = Slurp(path + ".rgb");
    Rgb rgb;
    std::istringstream header(text.substr(0, text.find('\n')));
    header >> rgb.width >> rgb.height;
    rgb.bytes = text.substr(text.find('\n') + 1);
    return rgb;
}

Rgb Read(const TBitmap& bitmap)
{
    Rgb rgb{bitmap.Width(), bitmap.Height(), {}};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.PixelColor(x, y);
            rgb.bytes +=
                {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)), static_cast<char>(GetBValue(c))};
        }
    return rgb;
}

// The first pixel where two pictures differ, or "" when they are the same.
std::string FirstDifference(const Rgb& got, const Rgb& want)
{
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + " x " + std::to_string(got.height) + ", not " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    for (std::size_t i = 0; i < want.bytes.size(); i += 3)
        if (got.bytes.compare(i, 3, want.bytes, i, 3) != 0) {
            const auto at = static_cast<int>(i / 3);
            auto rgb = [](const std::string& s, std::size_t j) {
                return std::to_string(static_cast<unsigned char>(s[j])) + "," +
                       std::to_string(static_cast<unsigned char>(s[j + 1])) + "," +
                       std::to_string(static_cast<unsigned char>(s[j + 2]));
            };
            return "pixel (" + std::to_string(at % want.width) + "," + std::to_string(at / want.width) + ") is " +
                   rgb(got.bytes, i) + ", not " + rgb(want.bytes, i);
        }
    return "";
}

class ReadsAsPillowFlattensIt : public PictureFiles, public testing::WithParamInterface<const char*> {};

TEST_P(ReadsAsPillowFlattensIt, EveryPixel)
{
    const std::string path = Path(GetParam());
    const TBitmap bitmap = ReadPicture(path);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(FirstDifference(Read(bitmap), Expected(path)), "");
}

// PNG at 8 and 16 bits a channel, grey, indexed (at 8, 4 and 1 bits a pixel), with alpha; JPEG
// turned by its Exif orientation, and upright ones of each kind libjpeg decodes straight into
// the bitmap; both BMP layouts our reader takes and two it leaves to Qt; GIF's first frame; the
// tallest picture the limits allow; a BMP wider than 32768; WebP and TIFF through Qt's
// image-format plugins (Debian's qt6-image-formats-plugins).
INSTANTIATE_TEST_SUITE_P(Pictures, ReadsAsPillowFlattensIt,
                         testing::Values("rgb.png", "rgba.png", "grey.png", "grey-alpha.png", "rgb16.png", "rgba16.png",
                                         "grey16.png", "indexed.png", "indexed-4bit.png", "indexed-1bit.png",
                                         "indexed-transparent.png", "turned.jpg", "photo.jpg", "photo-444.jpg",
                                         "progressive.jpg", "grey.jpg", "upright.jpg", "bottom-up.bmp", "top-down.bmp",
                                         "indexed.bmp", "grey.bmp", "two-frames.gif", "tallest.png", "widest-bmp.bmp",
                                         "lossless.webp", "rgba.tiff", "grey16.tiff"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(PictureFiles, ReadsOnManyThreadsAtOnce)
{
    // A batch reads its files side by side: the decoders' plugins load once, whichever thread
    // comes first, and each read keeps to its own bytes.
    const std::vector<std::string> names = {"turned.jpg", "two-frames.gif", "rgba16.png", "indexed.bmp"};
    std::vector<Rgb> expected;
    expected.reserve(names.size());
    for (const std::string& name : names)
        expected.push_back(Expected(Path(name)));
    std::vector<std::string> differences(8 * names.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::size_t n = (i + t) % names.size();
                try {
                    differences[t * names.size() + n] = FirstDifference(Read(ReadPicture(Path(names[n]))), expected[n]);
                } catch (const std::exception& error) {
                    differences[t * names.size() + n] = error.what();
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < differences.size(); ++i)
        EXPECT_EQ(differences[i], "") << names[i % names.size()];
}

bool warnedOfAStrayMainThread = false;

// In a process of its own: reads a picture on a worker, then makes an application object here,
// and ends with 0 when the read worked and Qt had kept this thread as its main thread.
[[noreturn]] void ReadOnAWorkerThenStartAnApplication(const std::string& path)
{
    std::string failure;
    std::thread([&] {
        try {
            (void)ReadPicture(path);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }).join();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        if (message.contains(QStringLiteral("main() thread")))
            warnedOfAStrayMainThread = true;
    });
    int argc = 1;
    char name[] = "picture_tests";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    std::fprintf(stderr, "%s%s", failure.c_str(),
                 warnedOfAStrayMainThread ? "Qt took the worker as its main thread" : "");
    std::exit(failure.empty() && !warnedOfAStrayMainThread ? 0 : 1);
}

TEST_F(PictureFiles, LeavesQtsMainThreadToTheProgramWhenAWorkerReadsFirst)
{
    // Qt without an application object takes the first thread that uses it as its main thread.
    // Were that a worker of a batch, the thread ends while Qt's state for it lives on, and the
    // heap is corrupted at exit, but only for some layouts of memory. Which thread Qt took is
    // certain: an application object made on the program's main thread warns when it is not
    // Qt's. A fresh process, so that no earlier read has touched Qt on this thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadOnAWorkerThenStartAnApplication(Path("rgb.png")), testing::ExitedWithCode(0), "^$");
}

TEST_F(PictureFiles, RefusesTooLargeAPictureFromItsHeader)
{
    // Each file holds a few rows at most: a read that went past the header would fail for want
    // of pixels, or for storage, with another reason than the size.
    struct Case {
        const char* name;
        const char* size;
    };
    for (const Case& c : {Case{"bomb.png", "100000 × 100000"}, Case{"one-pixel-too-many.png", "16384 × 8193"},
                          Case{"one-row-too-tall.png", "1 × 65536"}, Case{"bomb.bmp", "60000 × 60000"}}) {
        SCOPED_TRACE(c.name);
        ExpectThrowSaying<EInvalidGraphic>([&] { ReadPicture(Path(c.name)); },
                                           "無法開啟「" + Path(c.name) + "」：圖片太大：" + c.size + " 像素");
    }
}

TEST_F(PictureFiles, RefusesEveryBadFileNamingItAndWhy)
{
    ScratchFolder scratch("pixel-paths-bad");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(scratch / name, std::ios::binary) << bytes;
        return (scratch / name).string();
    };
    const std::string png = Slurp(Path("rgb.png"));
    const std::string jpeg = Slurp(Path("turned.jpg"));
    const std::string bmp = Slurp(Path("bottom-up.bmp"));
    std::string corrupt = png;
    corrupt[corrupt.size() - 20] ^= 0x55;  // inside the pixels: their checksum no longer holds
    const std::string fifo = (scratch / "pipe.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool opening;  // the file itself could not be read, rather than its bytes
        std::string reason;
    };
    std::vector<Case> cases = {
        {(scratch / "gone.png").string(), true, "檔案不存在"},
        {scratch.Path().string(), true, "這是資料夾，不是檔案"},
        {(scratch / "gone" / "x.png").string(), true, "檔案不存在"},
        {write("not-a-folder", "x") + "/x.png", true, "路徑中有一段不是資料夾"},
        {fifo, true, "不是一般的檔案"},
        {write("empty.png", ""), false, "檔案是空的"},
        {write("cut.png", png.substr(0, png.size() - 20)), false, "圖片資料損壞或不完整"},
        {write("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), false, "圖片資料損壞或不完整"},
        {write("end-cut.jpg", jpeg.substr(0, jpeg.size() - 4)), false, "圖片資料損壞或不完整"},
        {write("corrupt.png", corrupt), false, "圖片資料損壞或不完整"},
        {write("cut.bmp", bmp.substr(0, bmp.size() - 1)), false, "BMP 檔案損壞或不完整"},
        {write("words.png", "GIMP Palette\n0 0 0\n"), false, "不是能讀的圖片格式"},
    };
    // Permissions stop every user but root.
    if (::geteuid() != 0) {
        const std::string locked = write("locked.png", png);
        ::chmod(locked.c_str(), 0);
        cases.push_back({locked, true, "沒有讀取這個檔案的權限"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string message = "無法開啟「" + c.path + "」：" + c.reason;
        if (c.opening)
            ExpectThrowSaying<EFOpenError>([&] { ReadPicture(c.path); }, message);
        else
            ExpectThrowSaying<EInvalidGraphic>([&] { ReadPicture(c.path); }, message);
    }
}

TEST_F(PictureFiles, QuietDecodersSayNothingOnStandardError)
{
    ScratchFolder scratch("pixel-paths-quiet");
    // A PNG whose text chunk fails its checksum, and a JPEG with stray bytes between markers,
    // read with a remark from Qt's readers (a PNG with alpha, a JPEG turned by its Exif
    // orientation) and with none from libpng and libjpeg reading straight into the bitmap.
    struct Remarked {
        std::string path;
        std::string source;  // the picture it was made from, and reads as
    };
    const auto remarkable = [&](const std::string& source, const std::string& name) {
        std::string bytes = Slurp(Path(source));
        if (name.ends_with(".png"))
            bytes.insert(33, std::string("\0\0\0\5tEXta\0bcd\0\0\0\0", 17));
        else
            bytes.insert(bytes.find("\xFF\xDA"), "abc");  // before the scan: libjpeg remarks as it reads the header
        const std::string path = (scratch / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return Remarked{path, source};
    };
    const std::vector<Remarked> byQt = {remarkable("rgba.png", "qt.png"), remarkable("turned.jpg", "qt.jpg")};
    const std::vector<Remarked> direct = {remarkable("rgb.png", "direct.png"), remarkable("photo.jpg", "direct.jpg")};
    auto stderrOfReading = [&](const std::vector<Remarked>& pictures) {
        testing::internal::CaptureStderr();
        for (const Remarked& picture : pictures)
            EXPECT_EQ(FirstDifference(Read(ReadPicture(picture.path)), Expected(Path(picture.source))), "")
                << picture.path;
        return testing::internal::GetCapturedStderr();
    };
    const std::string before = stderrOfReading(byQt);
    EXPECT_NE(before.find("libpng warning: tEXt: CRC error"), std::string::npos) << before;
    EXPECT_NE(before.find("JPEG"), std::string::npos) << before;
    EXPECT_EQ(stderrOfReading(direct), "");
    QuietPictureDecoders();
    EXPECT_EQ(stderrOfReading(byQt), "");
    testing::internal::CaptureStderr();
    qWarning("a message of the program's own");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a message of the program's own"), std::string::npos);
}

std::string TableText(const std::vector<TPaletteEntry>& table)
{
    std::string text;
    for (const TPaletteEntry& e : table)
        text += std::to_string(e.peRed) + " " + std::to_string(e.peGreen) + " " + std::to_string(e.peBlue) + "\n";
    return text;
}

TEST_F(PictureFiles, ReadsTheColorTableInOrderAndCount)
{
    // Five entries, one repeated and one no pixel uses; a GIF's table is a power of two long.
    for (const char* name : {"table.png", "table.bmp", "table.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TableText(ReadColorTable(Path(name))), Slurp(Path(name) + ".pal"));
    }
    for (const char* name : {"rgb.png", "grey16.png", "bottom-up.bmp", "turned.jpg"}) {
        SCOPED_TRACE(name);
        ExpectThrowSaying<EInvalidGraphic>([&] { ReadColorTable(Path(name)); },
                                           "無法從「" + Path(name) + "」讀取色盤：這張圖片沒有色盤");
    }
    ExpectThrowSaying<EFOpenError>([&] { ReadColorTable(Path("gone.png")); }, "讀取色盤：檔案不存在");
    std::string cut = Slurp(Path("table.png"));
    cut.resize(40);  // inside the PLTE
    EXPECT_THROW(DecodeColorTable({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()}, "cut.png"),
                 EInvalidGraphic);
}

// What Pillow and ImageMagick read back from an indexed picture.
struct ReadBack {
    std::string size, mode, pillowPalette, magickPalette, indexes;
};

ReadBack ReadBackWithPillow(const std::string& path)
{
    const std::string command = "/usr/bin/python3 " PICTURE_FILES_SCRIPT " readback '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        out.append(buffer, n);
    ReadBack r;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::string key = line.substr(0, line.find(' '));
        const std::string rest = line.substr(line.find(' ') + 1);
        (key == "size"             ? r.size
         : key == "mode"           ? r.mode
         : key == "pillow-palette" ? r.pillowPalette
         : key == "magick-palette" ? r.magickPalette
                                   : r.indexes) = rest;
    }
    return r;
}

class IndexedOutput : public PictureFiles, public testing::WithParamInterface<int> {};

TEST_P(IndexedOutput, ReadBackWithExactlyThePaletteInOrderAndCount)
{
    const int count = GetParam();
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<TPaletteEntry> palette(static_cast<std::size_t>(count));
    for (TPaletteEntry& e : palette)
        e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
    if (count > 2)
        palette[2] = palette[0];    // a colour may repeat, and keeps its place
    TBitmap picture(7, 3, pf8bit);  // odd width: BMP rows padded
    std::string indexes;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            // Index 1 is left unused when there are more than two entries: it must stay.
            int index = static_cast<int>(random() % static_cast<unsigned>(count));
            if (count > 2 && index == 1)
                index = 0;
            picture.ScanLine(y)[x] = static_cast<std::uint8_t>(index);
            indexes += (indexes.empty() ? "" : " ") + std::to_string(index);
        }
    std::string paletteText = std::to_string(count);
    for (const TPaletteEntry& e : palette)
        paletteText += " " + std::to_string(e.peRed) + " " + std::to_string(e.peGreen) + " " + std::to_string(e.peBlue);

    ScratchFolder scratch("pixel-paths-indexed");
    for (const TPictureFileType type : {TPictureFileType::Png, TPictureFileType::Bmp}) {
        const std::string path = (scratch / ("out." + std::string(PictureFileSuffix(type)))).string();
        SCOPED_TRACE(path);
        SaveIndexedPicture(path, type, picture.Pixels(), palette);
        const ReadBack back = ReadBackWithPillow(path);
        EXPECT_EQ(back.size, "7 3");
        EXPECT_EQ(back.mode, "P");
        EXPECT_EQ(back.pillowPalette, paletteText);
        EXPECT_EQ(back.magickPalette, paletteText);
        EXPECT_EQ(back.indexes, indexes);

        const std::string bytes = Slurp(path);
        if (type == TPictureFileType::Png) {
            EXPECT_EQ(bytes[24], 8) << "bit depth";
            EXPECT_EQ(bytes[25], 3) << "colour type";
        } else {
            EXPECT_EQ(bytes[28], 8) << "bits per pixel";
        }
        // Our own readers take it back: the table as written, each pixel its entry's colour.
        EXPECT_EQ(ReadColorTable(path), palette);
        const TBitmap read = ReadPicture(path);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(read.PixelColor(x, y), ToColor(palette[picture.ScanLine(y)[x]])) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(PaletteSizes, IndexedOutput, testing::Values(1, 2, 5, 16, 255, 256));

TEST(IndexedOutput, RefusesWhatCannotBeWritten)
{
    TBitmap picture(3, 2, pf8bit);
    picture.ScanLine(1)[2] = 4;
    const std::vector<TPaletteEntry> four(4);
    const std::vector<TPaletteEntry> five(5);
    const std::vector<TPaletteEntry> tooMany(257);
    for (auto* encode : {&EncodeIndexedPng, &EncodeIndexedBmp}) {
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { encode(picture.Pixels(), four); },
                                                    "第 1 列有索引 4，超出 4 色的色盤");
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { encode(picture.Pixels(), {}); }, "色盤有 0 色");
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { encode(picture.Pixels(), tooMany); }, "色盤有 257 色");
        ExpectThrowSaying<EInvalidGraphicOperation>([&] { encode(TBitmap(3, 2, pf24bit).Pixels(), five); },
                                                    "每像素 8 位元");
        EXPECT_NO_THROW(encode(picture.Pixels(), five));
    }
}

TEST(IndexedOutput, TakesItsTypeFromTheSuffix)
{
    EXPECT_EQ(PictureFileTypeOfName("a/b.png"), TPictureFileType::Png);
    EXPECT_EQ(PictureFileTypeOfName("B.BMP"), TPictureFileType::Bmp);
    EXPECT_EQ(PictureFileTypeOfName("x.Png"), TPictureFileType::Png);
    EXPECT_EQ(PictureFileTypeOfName("x.gif"), std::nullopt);
    EXPECT_EQ(PictureFileTypeOfName("dir.png/picture"), std::nullopt);
    EXPECT_EQ(PictureFileTypeOfName("png"), std::nullopt);
}

}  // namespace
