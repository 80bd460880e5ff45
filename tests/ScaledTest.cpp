// At a device pixel ratio of 2 the window scales as a whole and the picture keeps hard edges.
#include "FormFixture.h"
#include "PixelHelpers.h"
#include "Pointing.h"

#include <QImage>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <cstdio>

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

// The pointer on screen pixel (px, py) of the window, reported as the window system reports it:
// in device pixels, which Qt turns into the window's units, halves of a unit at a scale of 2.
void PointAtScreenPixel(int px, int py)
{
    static int timestamp = 1000;
    QWindow* window = Form1->Handle()->windowHandle();
    const QPointF local(px / 2.0, py / 2.0);
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                        Qt::NoModifier, timestamp += 50);
}

std::string Read(const TBitmap& picture, int x, int y)
{
    const TColor c = picture.PixelColor(x, y);
    char text[96];
    if (picture.PixelFormat() == pf24bit)
        std::snprintf(text, sizeof text, "(%d,%d)的R=%d G=%d B=%d", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    else
        std::snprintf(text, sizeof text, "(%d,%d)的8bitCOLOR=%d R=%d G=%d B=%d", x, y, picture.ScanLine(y)[x],
                      GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Each picture pixel covers four screen pixels; whichever of them the pointer is on, the read-out
// is that picture pixel's, not the screen pixel's and not its neighbour's. Qt asks for the
// tooltip at the position rounded to whole units, which on the right or lower half of a picture
// pixel is the next one.
TEST_F(Scaled, ThePointerReadsThePicturePixelUnderItNotTheScreenPixel)
{
    QApplication::setActiveWindow(Form1->Handle());  // Qt shows tooltips in the active window
    const TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
    for (bool eightBits : {false, true}) {
        if (eightBits)
            Form1->Button4->Click();
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {128, 150}, {255, 304}, {256, 305}})
            for (int dx = 0; dx < 2; ++dx) {
                const int dy = 1 - dx;
                SCOPED_TRACE(testing::Message() << x << "," << y << " + " << dx << "," << dy);
                PointAtScreenPixel(2 * (8 + x) + dx, 2 * (8 + y) + dy);
                EXPECT_EQ(AccessibleDescription(Form1->Image1->Handle()), Read(picture, x, y));
                ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
                EXPECT_EQ(ShownToolTip(), Read(picture, x, y));
            }
    }
}

}  // namespace
