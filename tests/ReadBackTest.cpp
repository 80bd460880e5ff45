// What the program saves, read back by other programs: Pillow and ImageMagick read its BMP and
// PNG files at both pixel formats as exactly the picture's pixels and palette, and Pillow reads
// its GIMP palettes. Label system: needs Debian's python3-pil and imagemagick.
#include "FileWriting.h"
#include "FormFixture.h"
#include "PaletteFile.h"
#include "PictureFile.h"
#include "PictureFiles.h"
#include "PixelHelpers.h"
#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Saves the form's picture and two GIMP palettes, then has a Python script decode each file with
// another library and compares what comes back byte for byte. ReadWith splits the script's output
// into a Decoded: a first line naming the format and sizes, then raw bytes. RedGreenBlue, Indexes
// and Flat lay out the expected pixels and palette in that same order, and Differences counts the
// mismatches. The fixture checks for the outside tools before it sets up the form.
struct Decoded {
    std::string header;  // the first line
    std::vector<std::uint8_t> bytes;
};

// Runs read_back.py (see there) with `tool` on `file`.
Decoded ReadWith(const char* tool, const fs::path& file)
{
    const std::string command =
        std::string("/usr/bin/python3 " READ_BACK_SCRIPT " ") + tool + " '" + file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    Decoded decoded;
    if (!pipe)
        return decoded;
    // The output is binary, so it is gathered in blocks until fread returns 0; a zero byte among
    // the pixels ends nothing.
    std::vector<std::uint8_t> all;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        all.insert(all.end(), buffer, buffer + n);
    // pclose waits for the script and gives its exit status. A failure is recorded, but the caller
    // still gets whatever was printed.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    // Only the first newline splits header from data, as a later byte of value 10 may be a pixel.
    // Without one, both parts stay empty.
    const auto newline = std::find(all.begin(), all.end(), '\n');
    if (newline == all.end())
        return decoded;
    decoded.header.assign(all.begin(), newline);
    decoded.bytes.assign(newline + 1, all.end());
    return decoded;
}

// Goes through PixelColor, so the order is red, green, blue from the top row down at either pixel
// format; at 8 bits each index comes out as its palette colour.
std::vector<std::uint8_t> RedGreenBlue(const TBitmap& picture)
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TColor c = picture.PixelColor(x, y);
            rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    return rgb;
}

// For 8-bit pictures, at one byte a pixel. Taking Width() bytes from each scan line leaves out any
// padding behind a row.
std::vector<std::uint8_t> Indexes(const TBitmap& picture)
{
    std::vector<std::uint8_t> indexes;
    for (int y = 0; y < picture.Height(); ++y)
        indexes.insert(indexes.end(), picture.ScanLine(y), picture.ScanLine(y) + picture.Width());
    return indexes;
}

std::vector<std::uint8_t> Flat(std::span<const TPaletteEntry> entries)
{
    std::vector<std::uint8_t> flat;
    for (const TPaletteEntry& e : entries)
        flat.insert(flat.end(), {e.peRed, e.peGreen, e.peBlue});
    return flat;
}

// Counts the bytes that differ, so that a failure says how much is wrong rather than printing it.
std::size_t Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // Unequal lengths count as the larger one, never 0, so a file cut short cannot pass as equal.
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

class ReadBack : public FormTest {
protected:
    void SetUp() override
    {
        // Comes before the form's own set-up: a failed ASSERT returns from SetUp, and GoogleTest
        // then skips the test body.
        ASSERT_EQ(std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null && command -v convert >/dev/null"), 0)
            << "read-back test: needs /usr/bin/python3 with Pillow (Debian package python3-pil) and ImageMagick "
               "(imagemagick); scripts/setup.sh --tests installs them";
        FormTest::SetUp();
    }
    ScratchFolder folder_{"pixel-paths-read-back"};
};

TEST_F(ReadBack, PillowAndImageMagickReadEachSavedPictureAsItsPixelsAndPalette)
{
    // At 24 bits the stored picture, every one of its 44,057 colours; at 8 bits its nearest
    // halftone indexes.
    for (bool eightBits : {false, true}) {
        for (TPictureFileType type : {TPictureFileType::Bmp, TPictureFileType::Png}) {
            const char* suffix = type == TPictureFileType::Bmp ? ".bmp" : ".png";
            SCOPED_TRACE(std::string(eightBits ? "8 bits " : "24 bits ") + suffix);
            OpenWindow();
            if (eightBits)
                Form1->Button4->Click();
            const fs::path file = folder_ / (std::string(eightBits ? "eight" : "true") + suffix);
            SavePicture(Picture(), file.string(), type);
            const std::vector<std::uint8_t> rgb = RedGreenBlue(Picture());

            const Decoded pillow = ReadWith("pillow", file);
            if (eightBits) {
                EXPECT_EQ(pillow.header, "P 257 306");
                const std::vector<std::uint8_t> indexes = Indexes(Picture());
                // 78,642 indexes (257 x 306) and 768 palette bytes. This has to be an ASSERT,
                // since the slices below would run outside a shorter vector.
                ASSERT_EQ(pillow.bytes.size(), indexes.size() + 768);
                EXPECT_EQ(Differences({pillow.bytes.begin(), pillow.bytes.begin() + indexes.size()}, indexes), 0u);
                EXPECT_EQ(std::vector<std::uint8_t>(pillow.bytes.end() - 768, pillow.bytes.end()),
                          Flat(kHalftonePalette));
            } else {
                EXPECT_EQ(pillow.header, "RGB 257 306");
                EXPECT_EQ(Differences(pillow.bytes, rgb), 0u);
            }

            const Decoded magick = ReadWith("magick", file);
            // ImageMagick's pixels are compared as colours even for the 8-bit file. The last
            // number is 256 where a palette is expected behind the pixels, otherwise 0.
            EXPECT_EQ(magick.header, eightBits ? "RGB 257 306 256" : "RGB 257 306 0");
            ASSERT_GE(magick.bytes.size(), rgb.size());
            EXPECT_EQ(Differences({magick.bytes.begin(), magick.bytes.begin() + rgb.size()}, rgb), 0u);
            if (eightBits) {
                EXPECT_EQ(std::vector<std::uint8_t>(magick.bytes.begin() + rgb.size(), magick.bytes.end()),
                          Flat(kHalftonePalette));
            }
        }
    }
}

TEST_F(ReadBack, PillowReadsTheGimpPalettesInTheirOrder)
{
    TPaletteEntry grid[16];
    for (int i = 0; i < 16; ++i)
        grid[i] = {GetRValue(TColorGrid::CellColor(i)), GetGValue(TColorGrid::CellColor(i)),
                   GetBValue(TColorGrid::CellColor(i))};
    const std::pair<const char*, std::vector<std::uint8_t>> palettes[] = {{"halftone.gpl", Flat(kHalftonePalette)},
                                                                          {"grid.gpl", Flat(grid)}};
    for (const auto& [name, expected] : palettes) {
        SCOPED_TRACE(name);
        // name is a plain character pointer; making one side a std::string compares the text, not
        // the addresses.
        const std::string text =
            name == std::string("grid.gpl") ? GimpPalette(grid, "格") : GimpPalette(kHalftonePalette, "索引");
        WriteFileReplacing((folder_ / name).string(),
                           {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        const Decoded pillow = ReadWith("gpl", folder_ / name);
        EXPECT_EQ(pillow.header, "GPL RGB");
        // 768 bytes come back even for the grid, whose own 16 colours are the first 48; only those
        // are compared.
        ASSERT_EQ(pillow.bytes.size(), 768u);
        // Pillow fills what a palette leaves out with greys.
        EXPECT_EQ(std::vector<std::uint8_t>(pillow.bytes.begin(), pillow.bytes.begin() + expected.size()), expected);
    }
}

}  // namespace
