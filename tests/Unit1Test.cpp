#include "FormFixture.h"
#include "PixelHelpers.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace {

// The colour the trip to 8 bits leaves a stored pixel.
TColor StoredAsHalftone(int x, int y) { return Halftone(NearestHalftone(StoredPicture().PixelColor(x, y))); }

// The listing as the palette says it must read.
std::vector<std::string> ExpectedListing()
{
    std::vector<std::string> lines;
    for (int r = 0; r < 256; ++r) {
        const TPaletteEntry& e = kHalftonePalette[r];
        char line[64];
        std::snprintf(line, sizeof line, "256色值%d :B=%3d G=%3d R=%3d ", r, e.peBlue, e.peGreen, e.peRed);
        lines.emplace_back(line);
    }
    return lines;
}

using Fill = FormTest;

TEST_F(Fill, At24BitsPaintsEveryRowButTheBottomWithTheGridColor)
{
    Form1->ColorGrid1->SetForegroundIndex(9);  // red
    Form1->Button2->Click();
    const TBitmap& picture = Picture();
    EXPECT_EQ(picture.PixelFormat(), pf24bit);
    for (int y = 0; y < 305; ++y)
        for (int x = 0; x < 257; ++x)
            ASSERT_EQ(picture.PixelColor(x, y), clRed) << x << "," << y;
    EXPECT_TRUE(std::equal(picture.ScanLine(305), picture.ScanLine(305) + 772, StoredPicture().ScanLine(305)));
}

TEST_F(Fill, At8BitsPaintsTheNearestIndexAndKeepsTheBottomRowsMatchedColors)
{
    Form1->Button3->Click();
    const TBitmap& picture = Picture();
    EXPECT_EQ(picture.PixelFormat(), pf8bit);
    EXPECT_EQ(picture.Palette(), kHalftonePalette);
    for (int y = 0; y < 305; ++y)
        for (int x = 0; x < 257; ++x)
            ASSERT_EQ(picture.ScanLine(y)[x], 15) << x << "," << y;
    for (int x = 0; x < 257; ++x)
        ASSERT_EQ(picture.ScanLine(305)[x], NearestHalftone(StoredPicture().PixelColor(x, 305))) << x;
}

TEST_F(Fill, At24BitsFromAn8BitPicturePaintsFirstAndConvertsAfter)
{
    Form1->Button4->Click();                    // the probe leaves the picture at 8 bits
    Form1->ColorGrid1->SetForegroundIndex(10);  // lime
    Form1->Button2->Click();
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    EXPECT_EQ(Picture().PixelColor(100, 304), clLime);
    // The bottom row went to 8 bits and back: only its nearest halftone colours are left.
    for (int x = 0; x < 257; ++x)
        ASSERT_EQ(Picture().PixelColor(x, 305), StoredAsHalftone(x, 305)) << x;
}

TEST_F(Fill, At8BitsTwicePaintsTwiceAndConvertsOnce)
{
    Form1->Button3->Click();
    // A mark in the unpainted bottom row survives only if the second click does not convert.
    Picture().ScanLine(305)[0] = 77;
    Form1->ColorGrid1->SetForegroundIndex(15);  // white
    Form1->Button3->Click();
    EXPECT_EQ(Picture().ScanLine(305)[0], 77);
    EXPECT_EQ(Picture().ScanLine(0)[0], NearestHalftone(clWhite));
    EXPECT_EQ(Picture().ScanLine(304)[256], 225);
}

TEST_F(Fill, AnotherCellRepaintsInTheNewColorAndTheWindowShowsIt)
{
    QTest::mouseClick(Form1->ColorGrid1->Handle(), Qt::LeftButton, {}, QPoint(34 + 5, 5));  // cell 1, maroon
    QTest::mouseClick(Form1->Button2->Handle(), Qt::LeftButton);
    QTest::mouseClick(Form1->ColorGrid1->Handle(), Qt::LeftButton, {}, QPoint(2 * 34 + 5, 3 * 28 + 5));  // cell 14
    QTest::mouseClick(Form1->Button2->Handle(), Qt::LeftButton);
    EXPECT_EQ(Picture().PixelColor(0, 0), clAqua);
    const QImage shot = Form1->Handle()->grab().toImage();
    for (auto [x, y] : {std::pair{0, 0}, {256, 0}, {128, 150}, {0, 304}, {256, 304}})
        EXPECT_EQ(shot.pixel(8 + x, 8 + y), qRgb(0, 255, 255)) << x << "," << y;
    for (int x : {0, 100, 256}) {
        const TColor stored = StoredPicture().PixelColor(x, 305);
        EXPECT_EQ(shot.pixel(8 + x, 8 + 305), ToQRgb(stored)) << x;
    }
}

using Probe = FormTest;

struct ProbeRoad {
    const char* name;
    std::vector<TButton * TForm1::*> clicks;
    int cell;
    std::vector<std::string> messages;
};

void PrintTo(const ProbeRoad& road, std::ostream* out) { *out << road.name; }

class ProbeRoads : public FormTest, public testing::WithParamInterface<ProbeRoad> {};

TEST_P(ProbeRoads, ReportTheTopLeftPixel)
{
    const ProbeRoad& road = GetParam();
    Form1->ColorGrid1->SetForegroundIndex(road.cell);
    for (TButton* TForm1::*button : road.clicks)
        (Form1->*button)->Click();
    EXPECT_EQ(Messages(), road.messages);
}

const ProbeRoad kProbeRoads[] = {
    {"fresh24", {&TForm1::Button1}, 12, {"(0,0)的R=254 G=246 B=249"}},
    {"fresh8", {&TForm1::Button4}, 12, {"(0,0)的8bitCOLOR=245 "}},
    {"fill24Then24", {&TForm1::Button2, &TForm1::Button1}, 9, {"(0,0)的R=255 G=0 B=0"}},
    {"fill8Then8", {&TForm1::Button3, &TForm1::Button4}, 12, {"(0,0)的8bitCOLOR=15 "}},
    {"fill8Then24", {&TForm1::Button3, &TForm1::Button1}, 8, {"(0,0)的R=128 G=128 B=128"}},
    {"eightTwice", {&TForm1::Button4, &TForm1::Button4}, 12, {"(0,0)的8bitCOLOR=245 ", "(0,0)的8bitCOLOR=245 "}},
    // Back from 8 bits, the top left is its palette colour, not the stored colour.
    {"eightThen24", {&TForm1::Button4, &TForm1::Button1}, 12, {"(0,0)的8bitCOLOR=245 ", "(0,0)的R=245 G=245 B=245"}},
    {"listingThen24", {&TForm1::Button5, &TForm1::Button1}, 12, {"(0,0)的R=0 G=0 B=0"}},
    {"listingThen8", {&TForm1::Button5, &TForm1::Button4}, 12, {"(0,0)的8bitCOLOR=0 "}},
};

INSTANTIATE_TEST_SUITE_P(Roads, ProbeRoads, testing::ValuesIn(kProbeRoads),
                         [](const auto& info) { return info.param.name; });

// The stored corner and its neighbours share one colour, as a fill's do; a colour of its own at
// (0,0), another to its right and another below tell the top-left pixel from its neighbours and
// each channel from the others.
TEST_F(Probe, ReadsTheTopLeftPixelItselfAtEitherFormat)
{
    Picture().Canvas().SetPixel(0, 0, RGB(1, 2, 3));
    Picture().Canvas().SetPixel(1, 0, RGB(4, 5, 6));
    Picture().Canvas().SetPixel(0, 1, RGB(7, 8, 9));
    Form1->Button1->Click();
    Form1->Button4->Click();
    Picture().ScanLine(0)[0] = 77;
    Picture().ScanLine(0)[1] = 78;
    Picture().ScanLine(1)[0] = 79;
    Form1->Button4->Click();
    Form1->Button1->Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"(0,0)的R=1 G=2 B=3", "(0,0)的8bitCOLOR=0 ", "(0,0)的8bitCOLOR=77 ",
                                                    "(0,0)的R=51 G=255 B=51"}));
}

TEST_F(Probe, WritesNoPixelAndLeavesTheFormatItAskedFor)
{
    Form1->Button1->Click();
    EXPECT_EQ(StorageOf(Picture()), StorageOf(StoredPicture()));
    Form1->Button4->Click();
    EXPECT_EQ(Picture().PixelFormat(), pf8bit);
    // A second 8-bit probe reads what is there and does not convert again.
    Picture().ScanLine(0)[0] = 77;
    const auto indexes = StorageOf(Picture());
    Form1->Button4->Click();
    EXPECT_EQ(Messages().back(), "(0,0)的8bitCOLOR=77 ");
    EXPECT_EQ(StorageOf(Picture()), indexes);
}

using Listing = FormTest;

TEST_F(Listing, AppendsThe256PaletteColorsInOrder)
{
    Form1->Button5->Click();
    const std::vector<std::string> lines = LinesOf(*Form1->Memo1);
    EXPECT_EQ(lines, ExpectedListing());
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0], "256色值0 :B=  0 G=  0 R=  0 ");
    EXPECT_EQ(lines[8], "256色值8 :B=192 G=220 R=192 ");
    EXPECT_EQ(lines[226], "256色值226 :B= 10 G= 10 R= 10 ");
    EXPECT_EQ(lines[255], "256色值255 :B=255 G=255 R=255 ");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Listing, StripesTheTopRowsButTheLastColumnAndLeavesTheRestMatched)
{
    Form1->Button5->Click();
    const TBitmap& picture = Picture();
    EXPECT_EQ(picture.PixelFormat(), pf24bit);
    for (int y = 0; y < 306; ++y)
        for (int x = 0; x < 257; ++x) {
            const bool striped = y < 256 && x < 256;
            ASSERT_EQ(picture.PixelColor(x, y), striped ? Halftone(y) : StoredAsHalftone(x, y)) << x << "," << y;
        }
    const QImage shot = Form1->Handle()->grab().toImage();
    EXPECT_EQ(shot.pixel(8 + 10, 8 + 15), qRgb(0, 0, 255));  // row 15: halftone entry 15
    EXPECT_EQ(shot.pixel(8 + 10, 8 + 190), qRgb(255, 0, 0));
}

TEST_F(Listing, TwoClicksAppendTwoEqualHalves)
{
    Form1->Button5->Click();
    Form1->Button5->Click();
    const std::vector<std::string> lines = LinesOf(*Form1->Memo1);
    ASSERT_EQ(lines.size(), 512u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 256), ExpectedListing());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 256, lines.end()), ExpectedListing());
}

TEST_F(Listing, At8BitsAlreadyListsThePaletteThereWithoutConvertingAgain)
{
    Form1->Button3->Click();
    Picture().ScanLine(300)[40] = 77;  // below the stripes: shown only if no new match is made
    Form1->Button5->Click();
    EXPECT_EQ(LinesOf(*Form1->Memo1), ExpectedListing());
    EXPECT_EQ(Picture().PixelColor(40, 300), Halftone(77));
    EXPECT_EQ(Picture().PixelColor(256, 0), Halftone(15));  // the last column kept the fill's index
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

using Repaint = FormTest;

// A grab of the window paints it afresh, so only counting paints shows that a click repainted
// the picture before it returned: the fills and the listing ask for it at once; a change of
// format the picture has not been painted with since shows when the event loop next runs, and a
// probe at the format there is paints nothing.
TEST_F(Repaint, TheClicksThatAskForItPaintThePictureBeforeTheyReturn)
{
    struct Case {
        const char* name;
        TButton* TForm1::*button;
        int duringClick;
        int afterwards;
    };
    const Case cases[] = {
        {"fill24", &TForm1::Button2, 1, 0},  {"fill8", &TForm1::Button3, 1, 1},
        {"probe8", &TForm1::Button4, 0, 0},  {"probe24", &TForm1::Button1, 0, 1},
        {"listing", &TForm1::Button5, 1, 0}, {"probe24Again", &TForm1::Button1, 0, 0},
    };
    QApplication::processEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintCounter paints(Form1->Image1->Handle());
        (Form1->*c.button)->Click();
        EXPECT_EQ(paints.count, c.duringClick);
        QApplication::processEvents();
        EXPECT_EQ(paints.count, c.duringClick + c.afterwards);
    }
}

using Road = FormTest;

// Pick a cell, fill at 8 bits, probe at 8 and at 24, list the palette: through the real widgets.
TEST_F(Road, TheTypicalRoadThroughTheWindow)
{
    QTest::mouseClick(Form1->ColorGrid1->Handle(), Qt::LeftButton, {}, QPoint(34 + 5, 2 * 28 + 5));  // cell 9
    EXPECT_EQ(Form1->ColorGrid1->ForegroundColor(), RGB(255, 0, 0));
    QTest::mouseClick(Form1->Button3->Handle(), Qt::LeftButton);
    EXPECT_EQ(Picture().PixelFormat(), pf8bit);
    QTest::mouseClick(Form1->Button4->Handle(), Qt::LeftButton);
    QTest::mouseClick(Form1->Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"(0,0)的8bitCOLOR=190 ", "(0,0)的R=255 G=0 B=0"}));
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    QTest::mouseClick(Form1->Button5->Handle(), Qt::LeftButton);
    EXPECT_EQ(LinesOf(*Form1->Memo1), ExpectedListing());
    EXPECT_EQ(Picture().PixelColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(Picture().PixelColor(0, 290), RGB(255, 0, 0));
    EXPECT_EQ(Picture().PixelColor(0, 305), StoredAsHalftone(0, 305));
}

}  // namespace
