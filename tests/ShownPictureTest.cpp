// The picture as the screen shows it: the reduction of a large picture to the shown area,
// against a plain per-block mean, and the shown picture made once per change.
#include "FormFixture.h"
#include "PixelHelpers.h"
#include "QtPicture.h"
#include "TImage.h"
#include "TWorkerPool.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// The reduction by its definition: block (i, j) covers picture columns i * W / width up to
// (i + 1) * W / width (rows likewise), each shown pixel its block's rounded mean colour.
QImage PlainReduction(const TBitmap& bitmap, int width, int height)
{
    const std::int64_t W = bitmap.Width(), H = bitmap.Height();
    QImage reduced(width, height, QImage::Format_RGB32);
    for (std::int64_t j = 0; j < height; ++j)
        for (std::int64_t i = 0; i < width; ++i) {
            const std::int64_t x0 = i * W / width, x1 = (i + 1) * W / width;
            const std::int64_t y0 = j * H / height, y1 = (j + 1) * H / height;
            std::uint64_t red = 0, green = 0, blue = 0;
            for (std::int64_t y = y0; y < y1; ++y)
                for (std::int64_t x = x0; x < x1; ++x) {
                    const TColor color = bitmap.PixelColor(static_cast<int>(x), static_cast<int>(y));
                    red += GetRValue(color);
                    green += GetGValue(color);
                    blue += GetBValue(color);
                }
            const auto n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
            const auto mean = [n](std::uint64_t sum) { return static_cast<int>((sum + n / 2) / n); };
            reduced.setPixel(static_cast<int>(i), static_cast<int>(j), qRgb(mean(red), mean(green), mean(blue)));
        }
    return reduced;
}

// Seeded noise: every byte of every row, so that a block cut one column or row off, a channel
// swapped or a row upside down shows.
TBitmap Noise(int width, int height, TPixelFormat format, unsigned seed)
{
    TBitmap bitmap(width, height, format);
    std::mt19937 random(seed);
    const int bytes = format == pf8bit ? width : 3 * width;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int k = 0; k < bytes; ++k)
            row[k] = static_cast<std::uint8_t>(random());
    }
    return bitmap;
}

// The first pixel where two images differ, or "" when they agree.
std::string FirstDifference(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return "sizes differ";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.pixel(x, y)) +
                       " not " + std::to_string(expected.pixel(x, y));
    return "";
}

struct Reduction {
    const char* name;
    int width, height;  // the picture's
    TPixelFormat format;
    int toWidth, toHeight;
};

// 1-pixel blocks (no reduction at all, then across only); blocks of unequal widths and heights;
// one block for the whole picture; rows whose bytes end inside a 16-byte run; 8-bit pictures read
// through the palette; pictures cut into many more bands than the pool has threads.
const Reduction kReductions[] = {
    {"oneToOne", 13, 9, pf24bit, 13, 9},         {"acrossOnly", 31, 4, pf24bit, 7, 4},
    {"unequalBlocks", 10, 7, pf24bit, 3, 2},     {"toOnePixel", 37, 23, pf24bit, 1, 1},
    {"tallToOnePixel", 1, 301, pf24bit, 1, 1},   {"oddRowBytes", 545, 3, pf24bit, 100, 2},
    {"eightBit", 29, 17, pf8bit, 5, 4},          {"eightBitOneToOne", 6, 5, pf8bit, 6, 5},
    {"manyBands", 700, 600, pf24bit, 333, 257},  {"manyBandsEightBit", 640, 480, pf8bit, 257, 171},
    {"fewTallBands", 300, 4000, pf24bit, 7, 11},
};

class ShownReduction : public testing::TestWithParam<Reduction> {};

TEST_P(ShownReduction, EachShownPixelIsItsBlocksRoundedMean)
{
    const Reduction& c = GetParam();
    const TBitmap bitmap = Noise(c.width, c.height, c.format, 7);
    const QImage expected = PlainReduction(bitmap, c.toWidth, c.toHeight);
    EXPECT_EQ(FirstDifference(ToQImageAveraged(bitmap, c.toWidth, c.toHeight), expected), "") << "conversion pool";
    TWorkerPool pool(3);
    EXPECT_EQ(FirstDifference(ToQImageAveraged(bitmap, c.toWidth, c.toHeight, pool), expected), "")
        << "every band shared";
    TWorkerPool alone(0);
    EXPECT_EQ(FirstDifference(ToQImageAveraged(bitmap, c.toWidth, c.toHeight, alone), expected), "") << "one thread";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShownReduction, testing::ValuesIn(kReductions),
                         [](const testing::TestParamInfo<Reduction>& info) { return info.param.name; });

// A block of more than 2^24 white pixels sums past 32 bits.
TEST(ShownReductionSums, ABlockTooLargeFor32BitsStillAverages)
{
    TBitmap white(4200, 4200, pf24bit);
    for (int y = 0; y < white.Height(); ++y) {
        std::uint8_t* row = white.ScanLine(y);
        std::fill(row, row + 3 * white.Width(), std::uint8_t{255});
    }
    white.ScanLine(0)[0] = 0;  // one blue short: 255 still, as the rounded mean
    for (auto [width, height] : {std::pair{1, 1}, {2, 1}}) {
        const QImage reduced = ToQImageAveraged(white, width, height);
        ASSERT_EQ(reduced.size(), QSize(width, height));
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(reduced.pixel(x, 0), qRgb(255, 255, 255)) << width << " x " << height << " at " << x;
    }
}

TEST(ShownReductionSums, NoResultForAnEmptyPictureOrASizeOutOfRange)
{
    const TBitmap bitmap = Noise(5, 4, pf24bit, 1);
    for (auto [width, height] : {std::pair{0, 4}, {5, 0}, {6, 4}, {5, 5}, {-1, 2}})
        EXPECT_TRUE(ToQImageAveraged(bitmap, width, height).isNull()) << width << " x " << height;
    EXPECT_TRUE(ToQImageAveraged(TBitmap(), 1, 1).isNull());
}

class ShownPicture : public FormTest {};

// A change of picture, format or bounds makes the shown picture again at the next paint, once
// however many changes came before it; a paint with no change makes nothing; Repaint makes it
// at once.
TEST_F(ShownPicture, IsMadeOncePerChangeAtThePaintThatShowsIt)
{
    TImage& image = *Form1->Image1;
    QWidget* widget = image.Handle();
    widget->repaint();
    const int start = image.ShownPictureBuilds();
    const auto madeSince = [&] { return image.ShownPictureBuilds() - start; };

    image.Picture()->Assign(Noise(600, 450, pf24bit, 3));
    EXPECT_EQ(madeSince(), 0) << "made before any paint";
    const QImage first = widget->grab().toImage();
    EXPECT_EQ(madeSince(), 1);
    const TShownArea area = image.ShownArea();
    ASSERT_EQ(area.width, 257);
    EXPECT_EQ(first.copy(area.left, area.top, area.width, area.height),
              PlainReduction(Picture(), area.width, area.height).convertToFormat(first.format()));
    widget->grab();
    EXPECT_EQ(madeSince(), 1) << "made again with nothing changed";

    // Three changes before one paint.
    Picture().SetPixelFormat(pf8bit);
    Picture().SetPixelFormat(pf24bit);
    image.Picture()->Assign(Noise(900, 300, pf8bit, 4));
    widget->grab();
    EXPECT_EQ(madeSince(), 2);

    image.SetBounds(image.Left(), image.Top(), image.Width() - 20, image.Height());
    widget->grab();
    EXPECT_EQ(madeSince(), 3);

    // Scan-line writes show once Repaint is called, which paints before it returns.
    Picture().ScanLine(0)[0] = 0;
    image.Repaint();
    EXPECT_EQ(madeSince(), 4);
}

}  // namespace
