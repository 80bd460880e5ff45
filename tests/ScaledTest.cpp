// At a device pixel ratio of 2 the window scales as a whole and the picture keeps hard edges.
#include "FormFixture.h"
#include "PixelHelpers.h"

#include <QImage>
#include <QWidget>

namespace {

using Scaled = FormTest;

TEST_F(Scaled, TheWholeWindowDoublesAndEachPicturePixelBecomesAHardTwoByTwoBlock)
{
    const QImage shot = Form1->Handle()->grab().toImage();
    ASSERT_EQ(shot.devicePixelRatio(), 2.0);
    ASSERT_EQ(shot.size(), QSize(2 * 643, 2 * 332));
    // Controls keep their designed places in layout pixels.
    EXPECT_EQ(Form1->Button1->Handle()->geometry(), QRect(496, 192, 137, 25));
    const TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
    int mismatches = 0;
    for (int y = 0; y < 306; ++y)
        for (int x = 0; x < 257; ++x) {
            const TColor c = picture.PixelColor(x, y);
            const QRgb expected = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    mismatches += shot.pixel(2 * (8 + x) + dx, 2 * (8 + y) + dy) != expected;
        }
    EXPECT_EQ(mismatches, 0) << "picture pixels blended or shifted at 2x";
}

TEST_F(Scaled, TheFillStillCoversEveryRowButTheBottomOnScreen)
{
    Form1->Button2->Click();
    const QImage shot = Form1->Handle()->grab().toImage();
    EXPECT_EQ(shot.pixel(2 * 8, 2 * 8), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(2 * (8 + 256) + 1, 2 * (8 + 304) + 1), qRgb(0, 0, 255));
    const TColor bottom = Form1->Image1->Picture()->Bitmap()->PixelColor(0, 305);
    EXPECT_EQ(shot.pixel(2 * 8, 2 * (8 + 305)), qRgb(GetRValue(bottom), GetGValue(bottom), GetBValue(bottom)));
}

}  // namespace
