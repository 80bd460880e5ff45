// The pixel under the pointer, read out in the probes' words.
#include "FormFixture.h"
#include "PixelHelpers.h"
#include "PixelReadout.h"
#include "Pointing.h"

#include <QAccessible>

#include <cstdio>

namespace {

// Checks the text that names the pixel under the pointer, first from PixelReadout on a bitmap
// alone, then as the form shows it in the tooltip and the accessible description. Read24 and Read8
// build the expected text from a colour or a halftone index, and the form's tests send Qt events
// to the image's widget. A move is enough to update the description, while the tooltip first needs
// the pointer to rest.
std::string Read24(int x, int y, TColor c)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)的R=%d G=%d B=%d", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::string Read8(int x, int y, int index)
{
    const TColor c = Halftone(index);
    char text[80];
    std::snprintf(text, sizeof text, "(%d,%d)的8bitCOLOR=%d R=%d G=%d B=%d", x, y, index, GetRValue(c), GetGValue(c),
                  GetBValue(c));
    return text;
}

// The four corners of the 257 x 306 picture and points inside it; (1,0) and (0,1) would show x and
// y swapped.
const std::pair<int, int> kPoints[] = {{0, 0}, {256, 0}, {1, 0}, {0, 1}, {128, 150}, {40, 250}, {0, 305}, {256, 305}};

TEST(PixelReadout, SaysTheProbesWordsForAnyPixelAtEitherFormat)
{
    TBitmap picture = StoredPicture();
    EXPECT_EQ(PixelReadout(picture, 0, 0), "(0,0)的R=254 G=246 B=249");
    for (auto [x, y] : kPoints)
        EXPECT_EQ(PixelReadout(picture, x, y), Read24(x, y, StoredPicture().PixelColor(x, y)));
    picture.SetPixelFormat(pf8bit);
    EXPECT_EQ(PixelReadout(picture, 0, 0), "(0,0)的8bitCOLOR=245 R=245 G=245 B=245");
    // The expected index comes from a fresh StoredPicture, as the conversion has replaced this
    // picture's own colours.
    for (auto [x, y] : kPoints)
        EXPECT_EQ(PixelReadout(picture, x, y), Read8(x, y, NearestHalftone(StoredPicture().PixelColor(x, y))));
    picture.ScanLine(3)[7] = 190;
    EXPECT_EQ(PixelReadout(picture, 7, 3), "(7,3)的8bitCOLOR=190 R=255 G=0 B=0");
}

using Readout = FormTest;

TEST_F(Readout, ShowsNothingUntilThePointerRestsOnThePicture)
{
    QWidget* image = Form1->Image1->Handle();
    EXPECT_EQ(ShownToolTip(), "");
    EXPECT_EQ(AccessibleDescription(image), "");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    MoveOver(image, {20, 30});  // moving alone shows no tooltip
    EXPECT_EQ(ShownToolTip(), "");
    EXPECT_EQ(AccessibleDescription(image), Read24(20, 30, StoredPicture().PixelColor(20, 30)));
}

TEST_F(Readout, TheTooltipReadsThePixelUnderThePointerAndFollowsIt)
{
    QWidget* image = Form1->Image1->Handle();
    for (auto [x, y] : kPoints) {
        // The tooltip request carries the rounded position, here a row too low: (0.25, 0.75)
        // becomes (0, 1), and (256.25, 305.75) falls below the last row. The right answer has to
        // come from the exact position of the move before it.
        RestOver(image, QPointF(x, y) + QPointF(0.25, 0.75));
        EXPECT_EQ(ShownToolTip(), Read24(x, y, StoredPicture().PixelColor(x, y)));
    }
    RestOver(image, {10, 10});
    MoveOver(image, {11.5, 10});  // the tooltip on screen moves on with the pointer, rewritten
    EXPECT_EQ(ShownToolTip(), Read24(11, 10, StoredPicture().PixelColor(11, 10)));
    MoveOver(image, {11.5, 304.9});
    EXPECT_EQ(ShownToolTip(), Read24(11, 304, StoredPicture().PixelColor(11, 304)));
    Leave(image);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));  // it fades out
    // The description stays at the last pixel pointed at.
    EXPECT_EQ(AccessibleDescription(image), Read24(11, 304, StoredPicture().PixelColor(11, 304)));
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(image);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(),
              Read24(11, 304, StoredPicture().PixelColor(11, 304)));
}

TEST_F(Readout, IsRightAfterEveryClickThatChangesThePicture)
{
    QWidget* image = Form1->Image1->Handle();
    RestOver(image, {0.5, 0.5});
    ASSERT_EQ(ShownToolTip(), "(0,0)的R=254 G=246 B=249");
    struct Step {
        TButton* TForm1::*button;
        std::string reads;
    };
    // Clicked from the keyboard while the pointer stays on the picture.
    const Step steps[] = {
        {&TForm1::Button4, "(0,0)的8bitCOLOR=245 R=245 G=245 B=245"},
        {&TForm1::Button1, "(0,0)的R=245 G=245 B=245"},
        {&TForm1::Button3, "(0,0)的8bitCOLOR=15 R=0 G=0 B=255"},
        {&TForm1::Button2, "(0,0)的R=0 G=0 B=255"},
        {&TForm1::Button5, "(0,0)的R=0 G=0 B=0"},
    };
    // No pointer event is sent between the clicks, so each click has to bring the tooltip and the
    // description up to date. The steps build on one another: 254,246,249 goes to index 245, which
    // Button1 leaves as the colour 245,245,245.
    for (const Step& step : steps) {
        (Form1->*step.button)->Click();
        EXPECT_EQ(ShownToolTip(), step.reads);
        EXPECT_EQ(AccessibleDescription(image), step.reads);
    }
    // Pointed at again after it was hidden, it reads the picture as it is now.
    Leave(image);
    Form1->Button3->Click();
    // The description follows the picture even after the pointer has left it.
    EXPECT_EQ(AccessibleDescription(image), "(0,0)的8bitCOLOR=15 R=0 G=0 B=255");
    RestOver(image, {100, 305});
    // The bottom row went to 8 bits with the listing, back to 24 and to 8 again.
    const int index = NearestHalftone(Halftone(NearestHalftone(StoredPicture().PixelColor(100, 305))));
    // Further conversions leave this index alone: a palette colour is at distance 0 from itself,
    // so only the first repeat can move it, and then to an entry of the same colour.
    EXPECT_EQ(ShownToolTip(), Read8(100, 305, index));
}

}  // namespace
