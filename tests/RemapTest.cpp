// The remap command's parts: GIMP palettes read with their errors, the palette a -p names, every
// pixel matched as the exhaustive search matches it, the figures of --stats and the outputs'
// names in a folder.
#include "Remap.h"

#include "BmpWriter.h"
#include "Exceptions.h"
#include "HardPalettes.h"
#include "IndexedPictureFile.h"
#include "PaletteFile.h"
#include "PaletteMatcher.h"
#include "ScratchFolder.h"
#include "TWorkerPool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests the parts of the remap command one at a time, from palette text to output name.
// ParseGimpPalette is held to exact entries and error positions, LoadRemapPalette to the entries
// and halftone flag it gives for a name or a file, and TRemapper to the index that
// NearestEntryIndex picks for each pixel of a large picture. MeasureRemap and OutputInFolder are
// checked against results worked out by hand. WriteText writes in binary mode and closes the file
// before it returns, so the loaders find exactly the bytes given.
void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// --- GIMP palettes ------------------------------------------------------------------------------

struct TGoodPalette {
    const char* name;
    std::string text;
    TEntries entries;
};

// Entries are compared as whole lists, so a dropped repeat or a changed order fails. Leading zeros
// stay decimal: 0255 is 255, where octal would make it 173.
TEST(GimpPalette, ReadsEveryEntryInOrderAndCount)
{
    std::string many = "GIMP Palette\n";
    TEntries manyEntries;
    // 256 colours are the most a palette may hold. Red rises, green falls and blue rises at half
    // the pace, so swapped channels or entries show.
    for (int i = 0; i < 256; ++i) {
        many += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2) + "\n";
        manyEntries.push_back(Entry(i, 255 - i, i / 2));
    }
    const TGoodPalette cases[] = {
        {"one", "GIMP Palette\n1 2 3\n", {Entry(1, 2, 3)}},
        {"headerAndComments",
         "GIMP Palette\nName: 測試\nColumns: 4\n#\n# a comment\n\n  0   0   0\tBlack\n255 255 255 White\n",
         {Entry(0, 0, 0), Entry(255, 255, 255)}},
        {"crlfNoFinalNewline",
         "GIMP Palette\r\nName: x\r\n10 20 30 a name with spaces\r\n40\t50\t60",
         {Entry(10, 20, 30), Entry(40, 50, 60)}},
        {"repeatsKept", "GIMP Palette\n5 5 5\n7 7 7\n5 5 5\n", {Entry(5, 5, 5), Entry(7, 7, 7), Entry(5, 5, 5)}},
        {"commentsBetweenColours", "GIMP Palette\n1 1 1\n# between\n\n2 2 2\n", {Entry(1, 1, 1), Entry(2, 2, 2)}},
        {"leadingZeros", "GIMP Palette\n007 0255 000\n", {Entry(7, 255, 0)}},
        {"256", many, manyEntries},
        {"ourOwnOutput", GimpPalette(manyEntries, "索引"), manyEntries},
    };
    for (const TGoodPalette& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseGimpPalette(c.text, "p.gpl"), c.entries);
    }
}

struct TBadPalette {
    const char* name;
    std::string text;
    int line;
    // Counts from 1 too: where the bad value starts, or just past the end of the line when a value
    // is missing, so 4 for "1 2".
    int column;
    const char* reason;
};

TEST(GimpPalette, RefusesWithLineColumnAndReason)
{
    std::string tooMany = "GIMP Palette\n";
    for (int i = 0; i < 257; ++i)
        tooMany += "1 2 3\n";
    const TBadPalette cases[] = {
        {"empty", "", 1, 1, "第一行應是「GIMP Palette」"},
        {"otherHeader", "JASC-PAL\n0100\n", 1, 1, "第一行應是「GIMP Palette」"},
        {"noColours", "GIMP Palette\nName: x\n# only this\n", 4, 1, "沒有任何顏色"},
        {"outOfRange", "GIMP Palette\n1 2 3\n10 300 0\n", 3, 4, "綠色值「300」超出 0 到 255"},
        {"hugeValue", "GIMP Palette\n99999999999999999999 0 0\n", 2, 1, "紅色值「99999999999999999999」超出 0 到 255"},
        {"missingBlue", "GIMP Palette\n1 2\n", 2, 4, "少了藍色值"},
        {"notANumber", "GIMP Palette\nred 0 0\n", 2, 1, "紅色值應是 0 到 255 的整數"},
        {"negative", "GIMP Palette\n0 -1 0\n", 2, 3, "綠色值應是 0 到 255 的整數"},
        {"numberRunsIntoText", "GIMP Palette\n0 0 12ab\n", 2, 5, "藍色值應是 0 到 255 的整數"},
        {"nameAfterColours", "GIMP Palette\n1 2 3\nName: late\n", 3, 1, "紅色值應是 0 到 255 的整數"},
        {"badColumns", "GIMP Palette\nColumns: many\n1 2 3\n", 2, 10, "Columns: 後應是 0 到 256 的整數"},
        {"columnsTooLarge", "GIMP Palette\nColumns: 300\n1 2 3\n", 2, 10, "Columns: 後應是 0 到 256 的整數"},
        {"tooMany", tooMany, 258, 1, "顏色超過 256 種"},
    };
    for (const TBadPalette& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand rather than with EXPECT_THROW, because the exception's position and text
        // are needed; another type would escape and fail the test.
        try {
            ParseGimpPalette(c.text, "p.gpl");
            ADD_FAILURE() << "no error";
        } catch (const EParserError& error) {
            EXPECT_EQ(error.Line(), c.line);
            EXPECT_EQ(error.Column(), c.column);
            const std::string message = error.what();
            EXPECT_TRUE(message.starts_with("p.gpl:" + std::to_string(c.line) + ":")) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(GimpPalette, FileErrorsNameTheFile)
{
    ScratchFolder folder("remap");
    EXPECT_THROW(ReadGimpPalette((folder / "missing.gpl").string()), EFOpenError);
    // A folder exists but cannot be read as a palette; it is refused with the same type as a
    // missing file.
    EXPECT_THROW(ReadGimpPalette(folder.Path().string()), EFOpenError);
    // Read again for the message. Should nothing be thrown here, the first EXPECT_THROW has
    // already failed.
    try {
        ReadGimpPalette((folder / "missing.gpl").string());
    } catch (const EFOpenError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.gpl」：檔案不存在"), std::string::npos) << error.what();
    }
}

// --- The palette -p names -------------------------------------------------------------------------

TEST(RemapPalette, HalftoneByNameByFileAndColourTables)
{
    ScratchFolder folder("remap");
    const TRemapPalette named = LoadRemapPalette("halftone");
    EXPECT_TRUE(named.halftone);
    EXPECT_EQ(named.entries, TEntries(kHalftonePalette.begin(), kHalftonePalette.end()));

    // The halftone palette as a file takes the build-time tables too; one entry changed does not.
    const auto gpl = folder / "HALF.GPL";
    TEntries entries(kHalftonePalette.begin(), kHalftonePalette.end());
    WriteText(gpl, GimpPalette(entries, "x"));
    // The contents decide the flag, not the file's name; the upper-case suffix is accepted too.
    EXPECT_TRUE(LoadRemapPalette(gpl.string()).halftone);
    entries[100] = Entry(1, 2, 3);
    WriteText(gpl, GimpPalette(entries, "x"));
    const TRemapPalette changed = LoadRemapPalette(gpl.string());
    EXPECT_FALSE(changed.halftone);
    EXPECT_EQ(changed.entries, entries);

    // An indexed PNG's table, repeats and unused entries kept.
    const TEntries table = {Entry(9, 9, 9), Entry(200, 0, 0), Entry(9, 9, 9), Entry(0, 0, 77), Entry(1, 1, 1)};
    // Entries 0 and 2 are equal and there are five entries, not 256, so a loader that merged or
    // padded the table would fail.
    TBitmap pixels(3, 2, pf8bit);
    SaveIndexedPicture((folder / "table.png").string(), TPictureFileType::Png, pixels.Pixels(), table);
    EXPECT_EQ(LoadRemapPalette((folder / "table.png").string()).entries, table);

    // A .gpl that is not one says so with its line; a picture without a table is refused.
    WriteText(folder / "bad.gpl", "GIMP Palette\n1 2 3 4\n1 2\n");
    EXPECT_THROW(LoadRemapPalette((folder / "bad.gpl").string()), EParserError);
    const std::vector<std::uint8_t> rgb = WriteBmp(TBitmap(2, 2, pf24bit));
    WriteText(folder / "rgb.bmp", std::string(rgb.begin(), rgb.end()));
    EXPECT_THROW(LoadRemapPalette((folder / "rgb.bmp").string()), EInvalidGraphic);
    // A missing file is reported as such, not as a picture of the wrong kind.
    EXPECT_THROW(LoadRemapPalette((folder / "none.png").string()), EFOpenError);
}

// --- Every pixel its nearest entry ----------------------------------------------------------------

// 512 x 512 random colours, an odd width of 513 so rows are padded, and the first row the
// cube's corners, edges' ends and the colours halfway between the repeats-and-ties levels,
// where ties fall.
TBitmap ManyColours()
{
    TBitmap picture(513, 512, pf24bit);
    // The fixed seed gives the same picture in every run, so a failure can be repeated.
    std::mt19937 random(2026);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < 3 * picture.Width(); ++x)
            row[x] = static_cast<std::uint8_t>(random());
    }
    const int levels[] = {0, 1, 25, 75, 125, 127, 128, 175, 225, 254, 255};
    std::uint8_t* row = picture.ScanLine(0);
    int x = 0;
    // Blue changes fastest and red slowest. The 11 levels make 1,331 colours, more than the row's
    // 513 pixels, so the return inside ends the loops once the row is full, with red at 125.
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                row[3 * x] = static_cast<std::uint8_t>(b);
                row[3 * x + 1] = static_cast<std::uint8_t>(g);
                row[3 * x + 2] = static_cast<std::uint8_t>(r);
                if (++x == picture.Width())
                    return picture;
            }
    return picture;
}

TEST(Remapper, GivesTheExhaustiveSearchsEntryForEveryPixel)
{
    struct TCase {
        const char* name;
        TEntries entries;
    };
    const TCase cases[] = {
        {"halftone", TEntries(kHalftonePalette.begin(), kHalftonePalette.end())},
        {"random256", RandomPalette(256, 1)},
        {"random17", RandomPalette(17, 2)},
        {"greys", Greys()},
        {"clustered", Clustered()},
        {"repeatsAndTies", RepeatsAndTies()},
        {"one", {Entry(90, 10, 200)}},
        {"twoTheSame", {Entry(40, 40, 40), Entry(40, 40, 40)}},
    };
    const TBitmap picture = ManyColours();
    TWorkerPool pool(3);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is tested first because std::equal alone would also accept a shorter palette
        // that starts like the halftone one, and would read past the end of kHalftonePalette for a
        // longer one that does.
        TRemapPalette palette{c.entries, c.entries.size() == 256 &&
                                             std::equal(c.entries.begin(), c.entries.end(), kHalftonePalette.begin())};
        const TRemapper remapper(palette, pool);
        const TBitmap out = remapper.Remap(picture);
        // ASSERTs, since the loops below walk both pictures by the size of the first.
        ASSERT_EQ(out.PixelFormat(), pf8bit);
        ASSERT_EQ(out.Width(), picture.Width());
        ASSERT_EQ(out.Height(), picture.Height());
        int wrong = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            const std::uint8_t* from = picture.ScanLine(y);
            const std::uint8_t* to = out.ScanLine(y);
            // Indexes are compared, not colours, so among equal or equally near entries the
            // remapper must choose the same one as the search: in twoTheSame the other entry would
            // count as wrong although its colour is right. The bytes lie blue first, hence the
            // reversed arguments.
            for (int x = 0; x < picture.Width(); ++x, from += 3)
                wrong += to[x] != NearestEntryIndex(c.entries, from[2], from[1], from[0]);
        }
        EXPECT_EQ(wrong, 0);
    }
}

// --- The figures of --stats -----------------------------------------------------------------------

TEST(RemapStats, CountsChangesColoursAndErrors)
{
    // Entries 0 and 2 are one colour; entry 3 is never used.
    const TEntries entries = {Entry(0, 0, 0), Entry(255, 255, 255), Entry(0, 0, 0), Entry(9, 9, 9)};
    // Black stays black; the two (3,4,0) pixels become black through entries 2 and 0, each off by
    // the root of 9 + 16, which is 5; white stays white; (250,255,255) becomes white, also off by
    // 5.
    const TColor colours[] = {RGB(0, 0, 0), RGB(3, 4, 0), RGB(3, 4, 0), RGB(255, 255, 255), RGB(250, 255, 255)};
    const int indexes[] = {0, 2, 0, 1, 1};
    TBitmap before(5, 1, pf24bit), after(5, 1, pf8bit);
    for (int x = 0; x < 5; ++x) {
        before.Canvas().SetPixel(x, 0, colours[x]);
        after.ScanLine(0)[x] = static_cast<std::uint8_t>(indexes[x]);
    }
    const TRemapStats stats = MeasureRemap(before.Pixels(), after.Pixels(), entries);
    EXPECT_EQ(stats.pixels, 5);
    EXPECT_EQ(stats.changed, 3);
    EXPECT_EQ(stats.colorsBefore, 4);
    // Indexes 0, 1 and 2 are used, but 0 and 2 are both black, so two colours remain.
    EXPECT_EQ(stats.colorsAfter, 2);
    // The mean is taken over all five pixels, the unchanged ones included: 15 / 5 = 3.
    EXPECT_DOUBLE_EQ(stats.meanError, (5.0 + 5.0 + 5.0) / 5);
    EXPECT_DOUBLE_EQ(stats.largestError, 5.0);
}

// --- Outputs in a folder --------------------------------------------------------------------------

TEST(RemapOutput, NamedAfterTheInputWithoutItsSuffix)
{
    struct TCase {
        const char* input;
        const char* folder;
        TPictureFileType type;
        const char* output;
    };
    // Only the last suffix goes, so x.tar.gif keeps its .tar, and a leading dot belongs to the
    // name. The input's folders are dropped, a slash at the end of the output folder is not
    // doubled, and the folder "." stays in the result.
    const TCase cases[] = {
        {"a.jpg", "out", TPictureFileType::Png, "out/a.png"},
        {"pics/photo.PNG", "out/", TPictureFileType::Bmp, "out/photo.bmp"},
        {"/abs/x.tar.gif", "/o", TPictureFileType::Png, "/o/x.tar.png"},
        {"noSuffix", ".", TPictureFileType::Png, "./noSuffix.png"},
        {"dir.d/.hidden", "o", TPictureFileType::Bmp, "o/.hidden.bmp"},
        {"照片.webp", "輸出", TPictureFileType::Png, "輸出/照片.png"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OutputInFolder(c.input, c.folder, c.type), c.output) << c.input;
}

}  // namespace
