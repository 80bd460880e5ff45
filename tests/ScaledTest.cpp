// At a scale factor (TEST_SCALE_FACTOR) the window scales as a whole and the picture is drawn
// nearest-neighbour: every screen pixel shows one picture pixel, the one under its centre give or
// take Qt's sampling phase, and every picture pixel shows. Below 1, where Qt draws controls out of
// place, the window is drawn at scale 1.
#include "FormFixture.h"
#include "Inspector.h"
#include "InspectorParts.h"
#include "PixelHelpers.h"
#include "PixelReadout.h"
#include "Pointing.h"

#include <QImage>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int W = 257;
constexpr int H = 306;
constexpr int kPictureAt = 8;  // the picture's left and top in the client area

// The device pixel ratio the window is drawn at.
double Ratio() { return std::max(1.0, std::atof(TEST_SCALE_FACTOR)); }

int Device(double layout) { return static_cast<int>(std::lround(layout * Ratio())); }

// A picture in which every pixel has a colour of its own, far from its neighbours' (the pixel's
// index times an odd number, modulo 2^24): a blend of two pixels, or a pixel from the wrong place,
// cannot pass for the right one.
constexpr std::uint32_t kSpread = 0x9E3779;
std::uint32_t ColorOf(int x, int y) { return (static_cast<std::uint32_t>(y * W + x) * kSpread) & 0xFFFFFF; }

std::uint32_t Inverse(std::uint32_t odd)  // modulo 2^24, by Newton's iteration
{
    std::uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - odd * inverse;
    return inverse & 0xFFFFFF;
}

// The picture pixel a screen colour shows, or {-1, -1} for a colour no pixel has.
std::pair<int, int> PixelShowing(QRgb rgb)
{
    const std::uint32_t index = ((rgb & 0xFFFFFF) * Inverse(kSpread)) & 0xFFFFFF;
    if (index >= static_cast<std::uint32_t>(W * H))
        return {-1, -1};
    return {static_cast<int>(index % W), static_cast<int>(index / W)};
}

// The first screen pixel, across and down, that the picture covers whole.
int FirstShown() { return static_cast<int>(std::ceil(kPictureAt * Ratio())); }

// Where the centre of screen pixel FirstShown() + i falls in the picture, in picture pixels.
double UnderCentreOf(std::size_t i) { return (FirstShown() + static_cast<double>(i) + 0.5) / Ratio() - kPictureAt; }

class Scaled : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        Form1->Image1->Picture()->Assign(Picture24(W, H, [](int x, int y) {
            const std::uint32_t c = ColorOf(x, y);
            return RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
        }));
    }

    // What each screen pixel of the picture area shows, screen row by screen row, leaving out
    // the edges that a fractional ratio cuts through a screen pixel.
    std::vector<std::vector<std::pair<int, int>>> Shown(const QImage& shot) const
    {
        std::vector<std::vector<std::pair<int, int>>> rows;
        for (int Y = FirstShown(); Y < static_cast<int>((kPictureAt + H) * Ratio()); ++Y) {
            rows.emplace_back();
            for (int X = FirstShown(); X < static_cast<int>((kPictureAt + W) * Ratio()); ++X)
                rows.back().push_back(PixelShowing(shot.pixel(X, Y)));
        }
        return rows;
    }
};

TEST_F(Scaled, TheWholeWindowScalesAsOne)
{
    const QImage shot = Form1->Handle()->grab().toImage();
    ASSERT_EQ(shot.devicePixelRatio(), Ratio());
    EXPECT_EQ(shot.size(), QSize(Device(643), Device(332)));
    // Controls keep their designed places in layout pixels and are drawn there: the list's white
    // inside starts at its left edge, the form's grey before it.
    EXPECT_EQ(Form1->Button1->Handle()->geometry(), QRect(496, 192, 137, 25));
    EXPECT_EQ(Form1->Memo1->Handle()->geometry(), QRect(272, 8, 217, 305));
    EXPECT_EQ(shot.pixel(Device(272 + 20), Device(8 + 150)), qRgb(255, 255, 255));
    EXPECT_NE(shot.pixel(Device(272 - 3), Device(8 + 150)), qRgb(255, 255, 255));
}

TEST_F(Scaled, EachScreenPixelShowsThePicturePixelUnderItAndEveryPixelShows)
{
    const auto rows = Shown(Form1->Handle()->grab().toImage());
    int wrong = 0;
    std::vector<bool> columnShown(W), rowShown(H);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto [x, y] = rows[r][c];
            // The pixel under the screen pixel's centre, within one for the sampling phase.
            const double underX = UnderCentreOf(c);
            const double underY = UnderCentreOf(r);
            if (x < 0 || std::abs(x + 0.5 - underX) > 1 || std::abs(y + 0.5 - underY) > 1) {
                ++wrong;
                continue;
            }
            columnShown[x] = true;
            rowShown[y] = true;
        }
    EXPECT_EQ(wrong, 0) << "screen pixels that show a blend or a picture pixel from elsewhere";
    // Nothing is cut off or skipped.
    EXPECT_EQ(std::count(columnShown.begin(), columnShown.end(), false), 0);
    EXPECT_EQ(std::count(rowShown.begin(), rowShown.end(), false), 0);
}

TEST_F(Scaled, TheFillCoversEveryRowButTheBottomOnScreen)
{
    Form1->Button2->Click();
    const QImage shot = Form1->Handle()->grab().toImage();
    const auto rows = Shown(shot);
    const int first = FirstShown();
    int notBlue = 0;
    int bottomRowScreenRows = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Screen rows above the last picture row's are blue throughout (give or take the phase).
        if (UnderCentreOf(r) < H - 2)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                notBlue += shot.pixel(first + static_cast<int>(c), first + static_cast<int>(r)) != qRgb(0, 0, 255);
        bottomRowScreenRows += std::all_of(rows[r].begin(), rows[r].end(), [](auto p) { return p.second == H - 1; });
    }
    EXPECT_EQ(notBlue, 0);
    // The bottom row keeps its own pixels: some screen row shows that row, and only it.
    EXPECT_GE(bottomRowScreenRows, 1);
}

// The pointer on screen pixel (px, py) of the window, reported as the window system reports it:
// in device pixels, which Qt turns into the window's units, fractions of a unit when it scales.
void PointAtScreenPixel(int px, int py)
{
    static int timestamp = 1000;
    QWindow* window = Form1->Handle()->windowHandle();
    const QPointF local(px / Ratio(), py / Ratio());
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                        Qt::NoModifier, timestamp += 50);
}

// The first and the last screen pixel whose top left falls in layout unit `unit`.
std::pair<int, int> ScreenPixelsIn(int unit)
{
    return {static_cast<int>(std::ceil(unit * Ratio())), static_cast<int>(std::ceil((unit + 1) * Ratio())) - 1};
}

// A picture pixel covers a block of screen pixels; whichever of them the pointer is on, the
// read-out is that picture pixel's, not the screen pixel's and not its neighbour's. Qt gives the
// picture positions rounded to whole units, which on the right or lower part of a picture pixel
// is the next one, and hands the bottom row's and last column's far parts to the window.
TEST_F(Scaled, ThePointerReadsThePicturePixelUnderItNotTheScreenPixel)
{
    QApplication::setActiveWindow(Form1->Handle());  // Qt shows tooltips in the active window
    const TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
    // PixelReadout's words are checked on their own; here, which pixel they name.
    for (bool eightBits : {false, true}) {
        if (eightBits)
            Form1->Button4->Click();
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {128, 150}, {255, 304}, {256, 305}}) {
            const auto [left, right] = ScreenPixelsIn(kPictureAt + x);
            const auto [top, bottom] = ScreenPixelsIn(kPictureAt + y);
            for (auto [px, py] : {std::pair{left, bottom}, {right, top}, {right, bottom}}) {
                SCOPED_TRACE(testing::Message() << x << "," << y << " at screen pixel " << px << "," << py);
                PointAtScreenPixel(px, py);
                EXPECT_EQ(AccessibleDescription(Form1->Image1->Handle()), PixelReadout(picture, x, y));
                ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
                EXPECT_EQ(ShownToolTip(), PixelReadout(picture, x, y));
            }
        }
    }
}

// Counts the tooltip requests Qt sends, to whichever widget.
class ToolTipRequests : public QObject {
public:
    ToolTipRequests() { QApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::ToolTip;
        return false;
    }
};

// Just outside each edge of the picture nothing is read out, though at a scale of 2 Qt hands the
// picture a pointer half a unit before its first row or column, and asks it for a tooltip at the
// position rounded onto it. The pointer comes there from a pixel whose tooltip is up.
TEST_F(Scaled, JustOutsideThePictureNoTooltipShows)
{
    QApplication::setActiveWindow(Form1->Handle());
    const TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
    const int before = FirstShown() - 1;  // the last screen pixel before the picture's left or top
    const int after = static_cast<int>(std::ceil((kPictureAt + W) * Ratio()));  // the first after its right
    const int below = static_cast<int>(std::ceil((kPictureAt + H) * Ratio()));  // the first below its bottom
    const int middleX = ScreenPixelsIn(kPictureAt + 150).second;                // on the right part of column 150
    const int middleY = ScreenPixelsIn(kPictureAt + 100).second;
    const struct {
        const char* edge;
        std::pair<int, int> inside, outside;
    } cases[] = {
        {"top", {middleX, FirstShown()}, {middleX, before}},
        {"left", {FirstShown(), middleY}, {before, middleY}},
        {"right", {after - 1, middleY}, {after, middleY}},
        {"bottom", {middleX, below - 1}, {middleX, below}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        PointAtScreenPixel(c.inside.first, c.inside.second);
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
        const std::string inside = ShownToolTip();
        EXPECT_EQ(inside, AccessibleDescription(Form1->Image1->Handle()));
        ToolTipRequests requests;
        PointAtScreenPixel(c.outside.first, c.outside.second);
        ASSERT_TRUE(QTest::qWaitFor([&requests] { return requests.count > 0; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "shows " << ShownToolTip();
        // The description stays at the last pixel pointed at.
        EXPECT_EQ(AccessibleDescription(Form1->Image1->Handle()), inside);
    }
    // Back from outside onto the right part of column 150 in row 0, the read-out is that pixel's,
    // not 151's as the tooltip request's rounded position would say.
    PointAtScreenPixel(middleX, FirstShown());
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_EQ(ShownToolTip(), PixelReadout(picture, 150, 0));
    EXPECT_EQ(AccessibleDescription(Form1->Image1->Handle()), PixelReadout(picture, 150, 0));
}

// The inspector's loupe draws each picture pixel as a block of whole device pixels of one colour:
// at a whole scale every device pixel of a cell but its grid line is the pixel's true colour.
TEST_F(Scaled, TheLoupeDrawsTruePixelsWithHardEdges)
{
    QApplication::setActiveWindow(Form1->Handle());
    QTest::keyClick(Form1->Handle(), Qt::Key_I, Qt::ControlModifier);
    auto* window = dynamic_cast<TInspectorWindow*>(Form1->Handle()->findChild<QWidget*>("Inspector"));
    ASSERT_NE(window, nullptr);
    TLoupe& loupe = *window->Loupe();
    const TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
    for (int zoom : {4, 8, 32}) {
        SCOPED_TRACE(zoom);
        loupe.SetZoom(zoom);
        window->SetCursor({128, 150});
        const QImage shot = loupe.grab().toImage();
        ASSERT_EQ(shot.devicePixelRatio(), Ratio());
        for (auto [x, y] : {std::pair{126, 148}, {130, 149}, {127, 152}}) {
            const QRect cell = loupe.CellOf(x, y);
            const QRgb expected = ToQRgb(picture.PixelColor(x, y));
            // From the cell's first device pixel past its left and top grid lines to its last.
            const int first = zoom >= 8 ? 1 : 0;
            int wrong = 0;
            for (int Y = Device(cell.top()) + first; Y < Device(cell.bottom() + 1); ++Y)
                for (int X = Device(cell.left()) + first; X < Device(cell.right() + 1); ++X)
                    wrong += shot.pixel(X, Y) != expected;
            EXPECT_EQ(wrong, 0) << "pixel " << x << "," << y;
        }
    }
    window->close();
}

}  // namespace

namespace {

// A picture smaller than its place shows enlarged by a whole factor, centred: 3 x 2 pixels as
// blocks of 85 units from (1, 68) in the picture's place. On any screen pixel of a block, its
// first and last ones too, the read-out names that picture pixel; on the border, nothing.
TEST_F(Scaled, OnAnEnlargedPictureThePointerReadsThePixelOfItsBlock)
{
    QApplication::setActiveWindow(Form1->Handle());
    Form1->Image1->Picture()->Assign(Picture24(3, 2, [](int x, int y) { return RGB(60 * x + 10, 100 * y + 20, 7); }));
    const TBitmap& picture = *Form1->Image1->Picture()->Bitmap();
    QWidget* image = Form1->Image1->Handle();
    for (auto [x, y] : {std::pair{0, 0}, {2, 1}, {1, 0}}) {
        const auto [left, right] = std::pair{ScreenPixelsIn(kPictureAt + 1 + 85 * x).first,
                                             ScreenPixelsIn(kPictureAt + 1 + 85 * x + 84).second};
        const auto [top, bottom] = std::pair{ScreenPixelsIn(kPictureAt + 68 + 85 * y).first,
                                             ScreenPixelsIn(kPictureAt + 68 + 85 * y + 84).second};
        for (auto [px, py] : {std::pair{left, top}, {right, bottom}, {left, bottom}}) {
            SCOPED_TRACE(testing::Message() << x << "," << y << " at screen pixel " << px << "," << py);
            PointAtScreenPixel(px, py);
            EXPECT_EQ(AccessibleDescription(image), PixelReadout(picture, x, y));
            ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
            EXPECT_EQ(ShownToolTip(), PixelReadout(picture, x, y));
        }
    }
    // Just left of the first block and just above it: the border.
    PointAtScreenPixel(ScreenPixelsIn(kPictureAt + 1).first - 1, ScreenPixelsIn(kPictureAt + 100).first);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "shows " << ShownToolTip();
    PointAtScreenPixel(ScreenPixelsIn(kPictureAt + 100).first, ScreenPixelsIn(kPictureAt + 68).first - 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "shows " << ShownToolTip();
}

}  // namespace
