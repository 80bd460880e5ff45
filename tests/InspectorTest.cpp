// The inspector: its window, the loupe on the true pixels, the keyboard cursor and its copied
// line, the frame on the main picture, and what each kind of change to 8 bits did, against a
// plain computation.
#include "Inspector.h"

#include "BmpWriter.h"
#include "ConversionWatch.h"
#include "FormFixture.h"
#include "InspectorParts.h"
#include "PixelHelpers.h"
#include "PixelReadout.h"
#include "Pointing.h"
#include "SaveDialog.h"
#include "ScratchFolder.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>

namespace {

namespace fs = std::filesystem;

constexpr int W = 257;
constexpr int H = 306;

std::string Hex(TColor c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::string Probe24(int x, int y, TColor c)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)的R=%d G=%d B=%d", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::string Probe8(int x, int y, int index)
{
    const TColor c = Halftone(index);
    char text[80];
    std::snprintf(text, sizeof text, "(%d,%d)的8bitCOLOR=%d R=%d G=%d B=%d", x, y, index, GetRValue(c), GetGValue(c),
                  GetBValue(c));
    return text;
}

std::string Text(const QWidget* window, const char* name)
{
    const auto* label = window->findChild<QLabel*>(name);
    return label ? label->text().toStdString() : "(no " + std::string(name) + ")";
}

std::string AccessibleText(QWidget* widget, QAccessible::Text which)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(which).toStdString() : "(none)";
}

class Inspector : public ActiveFormTest {
protected:
    // `picture` written as a BMP in the scratch folder and opened as the user does: Ctrl+O, the
    // file typed into the open dialog.
    void OpenAsTheUserDoes(const TBitmap& picture, const std::string& name)
    {
        const fs::path path = folder_ / name;
        {
            const std::vector<std::uint8_t> bytes = WriteBmp(picture);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        AnswerSaveDialog(QString::fromStdString(folder_.Path().string()), QString::fromStdString(name));
        QApplication::setActiveWindow(Form1->Handle());
        Form1->Button1->Handle()->setFocus();
        QTest::keyClick(Form1->Button1->Handle(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(StorageOf(*Form1->Image1->Picture()->Bitmap()), StorageOf(picture)) << name << " did not open";
        QApplication::setActiveWindow(Form1->Handle());  // as the window manager does after a dialog
    }

    ScratchFolder folder_{"pixel-paths-inspector"};

    TInspectorWindow* Open()
    {
        QTest::keyClick(Form1->Handle(), Qt::Key_I, Qt::ControlModifier);
        auto* window = dynamic_cast<TInspectorWindow*>(Form1->Handle()->findChild<QWidget*>("Inspector"));
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // The loupe as drawn; the colour of the cell of pixel (x, y) at a point inside it that no
    // grid line, centre frame or focus ring covers.
    static QRgb CellColor(const QImage& shot, const TLoupe& loupe, int x, int y)
    {
        const QRect cell = loupe.CellOf(x, y);
        const int z = loupe.Zoom();
        return shot.pixel(cell.left() + (x < loupe.Centre().x() ? z / 4 : 3 * z / 4),
                          cell.top() + (y < loupe.Centre().y() ? z / 4 : 3 * z / 4));
    }
};

TEST_F(Inspector, OpensFromThePicturesMenuAndCtrlIBesideTheWindowAndClosesWithEscAndCtrlW)
{
    // The menu has the item, with its key.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, {30, 40},
                                Form1->Image1->Handle()->mapToGlobal(QPoint(30, 40)));
    QApplication::sendEvent(Form1->Image1->Handle(), &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QString::fromUtf8("檢視器"))
            item = action;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    menu->close();
    item->trigger();
    auto* window = dynamic_cast<TInspectorWindow*>(Form1->Handle()->findChild<QWidget*>("Inspector"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle().toStdString(), "檢視器");
    EXPECT_FALSE(window->isModal());
    // Beside the main window, not over it, and inside the screen's available area.
    const QRect area = Form1->Handle()->screen()->availableGeometry();
    const QRect main = Form1->Handle()->frameGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "area " << area.width() << "x" << area.height();
    // Where the area has room on a side of the main window, it opens there.
    if (std::max(main.left() - area.left(), area.right() - main.right()) > window->frameGeometry().width() + 8) {
        EXPECT_FALSE(window->frameGeometry().intersects(main));
    }
    // Ctrl+I again brings the same window; the main window stays usable meanwhile.
    QTest::keyClick(Form1->Handle(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(Form1->Handle()->findChildren<QWidget*>("Inspector").size(), 1);
    Form1->Button4->Click();
    EXPECT_EQ(Messages().back(), "(0,0)的8bitCOLOR=245 ");

    for (QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        QPointer<TInspectorWindow> open = Open();
        ASSERT_TRUE(open);
        QApplication::setActiveWindow(open);
        QTest::keyClick(open->Loupe(), keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitFor([&open] { return open.isNull(); }, 2000));
        // Its frame on the picture goes with it, and the main window is still open.
        EXPECT_EQ(Form1->Image1->Handle()->findChild<QWidget*>("InspectorCursor"), nullptr);
        EXPECT_TRUE(Form1->Handle()->isVisible());
        QApplication::setActiveWindow(Form1->Handle());
    }
}

TEST_F(Inspector, TheLoupeShowsTheTruePixelsAroundTheCursorAtEachZoomToThePicturesEdges)
{
    TInspectorWindow* window = Open();
    ASSERT_NE(window, nullptr);
    TLoupe& loupe = *window->Loupe();
    const TBitmap& picture = Picture();
    struct Case {
        int zoom;
        QPoint at;
    };
    const Case cases[] = {
        {4, {128, 150}}, {8, {0, 0}}, {12, {256, 0}}, {16, {0, 305}}, {32, {256, 305}}, {8, {100, 0}}, {24, {0, 200}},
    };
    for (bool eightBits : {false, true}) {
        if (eightBits)
            Form1->Button4->Click();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.at.x() << "," << c.at.y()
                                            << (eightBits ? " at 8 bits" : " at 24 bits"));
            loupe.SetZoom(c.zoom);
            window->SetCursor(c.at);
            const QImage shot = loupe.grab().toImage();
            // Every cell that lies whole within the loupe, round the centre.
            const int reach = (TLoupe::kSide / 2 - c.zoom / 2) / c.zoom;
            int checked = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int x = c.at.x() + dx, y = c.at.y() + dy;
                    const bool inside = x >= 0 && y >= 0 && x < W && y < H;
                    const QRgb expected = inside ? ToQRgb(picture.PixelColor(x, y)) : TLoupe::kOutsideColor.rgb();
                    ASSERT_EQ(CellColor(shot, loupe, x, y), expected) << "pixel " << x << "," << y;
                    ++checked;
                }
            EXPECT_GE(checked, 49);
            // The cell is one colour edge to edge where no line runs: no smoothing.
            const QRect centre = loupe.CellOf(c.at.x(), c.at.y());
            const QRgb inner = shot.pixel(centre.center());
            for (int i = 1; i < c.zoom - 1; ++i)
                ASSERT_EQ(shot.pixel(centre.left() + i, centre.top() + c.zoom / 2), inner);
            // The centre's frame lies just outside its cell: white, then black.
            EXPECT_EQ(shot.pixel(centre.left() - 1, centre.center().y()), qRgb(255, 255, 255));
            EXPECT_EQ(shot.pixel(centre.left() - 2, centre.center().y()), qRgb(0, 0, 0));
            // Grid lines from 8x up: the edge between two cells away from the centre is not
            // either cell's colour.
            const QRect far = loupe.CellOf(c.at.x() + 2, c.at.y() + 2);
            const QRgb onEdge = shot.pixel(far.left(), far.center().y());
            const QRgb cell = CellColor(shot, loupe, c.at.x() + 2, c.at.y() + 2);
            if (c.zoom >= 8)
                EXPECT_NE(onEdge, cell) << "no grid line";
            else
                EXPECT_EQ(onEdge, cell) << "a grid line at 4x";
            // The text below: the probes' words and the hex code.
            const TColor color = picture.PixelColor(c.at.x(), c.at.y());
            const std::string probe = eightBits ? Probe8(c.at.x(), c.at.y(), picture.Pixels().Row(c.at.y())[c.at.x()])
                                                : Probe24(c.at.x(), c.at.y(), color);
            EXPECT_EQ(Text(window, "Line"), probe);
            EXPECT_EQ(Text(window, "Hex"), Hex(color));
            EXPECT_EQ(Text(window, "Zoom"), "放大 " + std::to_string(c.zoom) + " 倍");
        }
    }
}

TEST_F(Inspector, TheKeysMoveTheCursorAndZoomAndCtrlCCopiesTheLine)
{
    TInspectorWindow* window = Open();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    TLoupe* loupe = window->Loupe();
    ASSERT_TRUE(loupe->hasFocus()) << "the loupe starts with the focus";
    window->SetCursor({5, 5});
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint to;
    };
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, {6, 5}},
        {Qt::Key_Down, Qt::NoModifier, {6, 6}},
        {Qt::Key_Right, Qt::ShiftModifier, {16, 6}},
        {Qt::Key_Down, Qt::ShiftModifier, {16, 16}},
        {Qt::Key_Left, Qt::ShiftModifier, {6, 16}},
        {Qt::Key_Left, Qt::ShiftModifier, {0, 16}},  // stops at the edge
        {Qt::Key_Left, Qt::NoModifier, {0, 16}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, 6}},
        {Qt::Key_End, Qt::NoModifier, {256, 6}},
        {Qt::Key_Right, Qt::NoModifier, {256, 6}},
        {Qt::Key_PageDown, Qt::NoModifier, {256, 305}},
        {Qt::Key_Down, Qt::ShiftModifier, {256, 305}},
        {Qt::Key_Home, Qt::NoModifier, {0, 305}},
        {Qt::Key_PageUp, Qt::NoModifier, {0, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0, 0}},
    };
    for (const Step& step : steps) {
        QTest::keyClick(loupe, step.key, step.modifiers);
        EXPECT_EQ(window->Cursor(), step.to) << "after key " << step.key;
    }
    // The zoom steps between 4 and 32 with + and - and the wheel.
    loupe->SetZoom(8);
    QTest::keyClick(loupe, Qt::Key_Plus);
    EXPECT_EQ(loupe->Zoom(), 12);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(loupe, Qt::Key_Minus);
    EXPECT_EQ(loupe->Zoom(), 4);
    QWheelEvent wheel(QPointF(10, 10), loupe->mapToGlobal(QPointF(10, 10)), {}, {0, 120 * 10}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(loupe, &wheel);
    EXPECT_EQ(loupe->Zoom(), 32);

    window->SetCursor({151, 110});
    QApplication::clipboard()->clear();
    QTest::keyClick(loupe, Qt::Key_C, Qt::ControlModifier);
    const TColor c = StoredPicture().PixelColor(151, 110);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Probe24(151, 110, c) + " " + Hex(c));
    Form1->Button4->Click();
    QTest::keyClick(loupe, Qt::Key_C, Qt::ControlModifier);
    const int index = NearestHalftone(c);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Probe8(151, 110, index) + " " + Hex(Halftone(index)));
}

TEST_F(Inspector, ThePointerOverThePictureMovesTheCursorWhichThePictureShowsWithAContrastingFrame)
{
    TInspectorWindow* window = Open();
    ASSERT_NE(window, nullptr);
    QWidget* image = Form1->Image1->Handle();
    MoveOver(image, {20.5, 30.75});
    EXPECT_EQ(window->Cursor(), QPoint(20, 30));
    EXPECT_EQ(Text(window, "Line"), Probe24(20, 30, StoredPicture().PixelColor(20, 30)));
    // The read-out still reads the pixel for screen readers.
    EXPECT_EQ(AccessibleDescription(image), Probe24(20, 30, StoredPicture().PixelColor(20, 30)));

    // On the light background the frame is black; on the fill's blue, white.
    for (bool blue : {false, true}) {
        window->SetCursor({10, 10});
        if (blue) {
            // The loupe follows the picture as it changes, the cursor where it was.
            Form1->Button2->Click();
            EXPECT_EQ(Text(window, "Line"), "(10,10)的R=0 G=0 B=255");
            EXPECT_EQ(window->Loupe()->grab().toImage().pixel(window->Loupe()->CellOf(10, 10).center()),
                      qRgb(0, 0, 255));
        }
        const QImage shot = image->grab().toImage();
        const QRgb frame = blue ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (QPoint on : {QPoint(9, 9), QPoint(11, 9), QPoint(9, 11), QPoint(11, 11), QPoint(10, 9), QPoint(9, 10)})
            EXPECT_EQ(shot.pixel(on), frame) << on.x() << "," << on.y();
        // The pixel itself and the ones beyond the frame are the picture's.
        EXPECT_EQ(shot.pixel(10, 10), ToQRgb(Picture().PixelColor(10, 10)));
        EXPECT_EQ(shot.pixel(12, 12), ToQRgb(Picture().PixelColor(12, 12)));
    }
    // Closed, the picture is as it was.
    window->close();
    QTest::qWait(0);
    const QImage shot = image->grab().toImage();
    EXPECT_EQ(shot.pixel(9, 9), ToQRgb(Picture().PixelColor(9, 9)));
}

// An opened picture is shown whole, centred in the control: the frame marks the cursor's pixel
// where it is shown, enlarged by a whole factor or reduced, not where it would be stretched.
TEST_F(Inspector, TheFrameMarksTheCursorsPixelWhereAnOpenedPictureShowsIt)
{
    const auto colour = [](int x, int y) { return RGB((x * 53) & 255, (y * 71) & 255, ((x + y) * 29) & 255); };
    struct Case {
        int width, height;
        QPoint cursor;
        // The pixel's block in the control, worked out by hand from its 257 x 306 bounds.
        QRectF block;
    };
    const Case cases[] = {
        // Enlarged 85 times (257 / 3), 255 x 170 centred at (1, 68).
        {3, 2, {2, 1}, QRectF(1 + 2 * 85, 68 + 85, 85, 85)},
        {3, 2, {0, 0}, QRectF(1, 68, 85, 85)},
        // Reduced to 257 / 600 of its size: 257 x 171 centred at (0, 67).
        {600, 400, {300, 200}, QRectF(300 * 257.0 / 600, 67 + 200 * 171.0 / 400, 257.0 / 600, 171.0 / 400)},
        {600, 400, {599, 399}, QRectF(599 * 257.0 / 600, 67 + 399 * 171.0 / 400, 257.0 / 600, 171.0 / 400)},
        // Taller than wide and reduced: 153 x 306 centred at (52, 0).
        {200, 400, {100, 0}, QRectF(52 + 100 * 153.0 / 200, 0, 153.0 / 200, 306.0 / 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.cursor.x() << ","
                                        << c.cursor.y());
        OpenWindow();
        QApplication::setActiveWindow(Form1->Handle());
        OpenAsTheUserDoes(Picture24(c.width, c.height, colour), "frame.bmp");
        TInspectorWindow* window = Open();
        ASSERT_NE(window, nullptr);
        window->SetCursor(c.cursor);
        ASSERT_EQ(window->Cursor(), c.cursor);
        const QRectF frame = window->CursorFrame()->FrameRect();
        const QRectF outside = c.block.adjusted(-1, -1, 1, 1);
        EXPECT_NEAR(frame.left(), outside.left(), 1e-9);
        EXPECT_NEAR(frame.top(), outside.top(), 1e-9);
        EXPECT_NEAR(frame.width(), outside.width(), 1e-9);
        EXPECT_NEAR(frame.height(), outside.height(), 1e-9);

        // Drawn: enlarged, the unit round the block is the frame and the block's inside is the
        // pixel's own colour.
        if (c.width == 3) {
            const QImage shot = Form1->Image1->Handle()->grab().toImage();
            const QColor drawn = window->CursorFrame()->FrameColor();
            const QPoint corner = outside.topLeft().toPoint();
            EXPECT_EQ(shot.pixel(corner), drawn.rgb());
            EXPECT_EQ(shot.pixel(outside.bottomRight().toPoint() - QPoint(1, 1)), drawn.rgb());
            EXPECT_EQ(shot.pixel(c.block.center().toPoint()), ToQRgb(colour(c.cursor.x(), c.cursor.y())));
        }
        // The pointer over the block's middle puts the cursor on that pixel again.
        window->SetCursor({0, 0});
        MoveOver(Form1->Image1->Handle(), c.block.center());
        EXPECT_EQ(window->Cursor(), c.cursor);
    }
}

// The figures worked out the plain way, from the pictures before and after as the test makes them.
struct Plain {
    long long changed = 0;
    std::size_t colorsBefore = 0, colorsAfter = 0;
    double mean = 0, largest = -1;
    QPoint at;
    std::vector<long long> uses = std::vector<long long>(256);
};

Plain Compute(const TBitmap& before, const TBitmap& after)
{
    Plain p;
    std::set<TColor> b, a;
    double sum = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            const TColor from = before.PixelColor(x, y), to = after.PixelColor(x, y);
            const double d =
                std::hypot(double(GetRValue(from)) - GetRValue(to), double(GetGValue(from)) - GetGValue(to),
                           double(GetBValue(from)) - GetBValue(to));
            p.changed += from != to;
            b.insert(from);
            a.insert(to);
            sum += d;
            if (d > p.largest) {
                p.largest = d;
                p.at = {x, y};
            }
            ++p.uses[after.Pixels().Row(y)[x]];
        }
    p.colorsBefore = b.size();
    p.colorsAfter = a.size();
    p.mean = sum / (before.Width() * before.Height());
    return p;
}

// The record's figures against those worked out plainly from the same two pictures.
void ExpectFiguresAsWorkedOut(const TConversionFigures& f, const Plain& p)
{
    EXPECT_EQ(f.changed, p.changed);
    EXPECT_EQ(f.colorsBefore, static_cast<int>(p.colorsBefore));
    EXPECT_EQ(f.colorsAfter, static_cast<int>(p.colorsAfter));
    EXPECT_NEAR(f.meanError, p.mean, 1e-9);
    EXPECT_NEAR(f.largestError, p.largest, 1e-9);
    EXPECT_EQ(QPoint(f.largestX, f.largestY), p.at);
}

std::string OneDecimal(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

TEST_F(Inspector, SaysNothingHasBeenConvertedUntilTheFirstChangeTo8Bits)
{
    TInspectorWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, "Status"), "還沒有轉換過：圖片從 24 位元變成 8 位元之後，這裡會顯示轉換前後的差異。");
    EXPECT_FALSE(window->findChild<QLabel*>("Changed")->isVisibleTo(window));
    Form1->Button2->Click();  // the 24-bit fill converts nothing
    EXPECT_EQ(Text(window, "Status").rfind("還沒有轉換過", 0), 0u);
    Form1->Button3->Click();
    EXPECT_EQ(Text(window, "Status").rfind("還沒有轉換過", 0), 0u) << "while the click runs";
    QCoreApplication::processEvents();  // the figures come once the click is over
    EXPECT_EQ(Text(window, "Status"), "最近一次從 24 位元轉成 8 位元：257 × 306 像素");
}

// Each way to 8 bits, with the picture before it made by the test itself and the picture after it
// by a plain change of format of that copy.
TEST_F(Inspector, TheFiguresAndTheHistogramAreExactAfterEachKindOfConversion)
{
    const TBitmap& portrait = StoredPicture();
    TBitmap filled = StoredPicture();
    for (int y = 0; y < H - 1; ++y)
        for (int x = 0; x < W; ++x)
            filled.Canvas().SetPixel(x, y, RGB(0, 0, 255));
    const TBitmap opened =
        Picture24(37, 23, [](int x, int y) { return TColor((x * 0x9E3779 + y * 0x3C6EF3) & 0xFFFFFF); });
    struct Case {
        const char* name;
        std::function<void()> convert;
        const TBitmap* before;
    };
    const Case cases[] = {
        {"the 8-bit fill", [] { Form1->Button3->Click(); }, &filled},
        {"the 8-bit probe", [] { Form1->Button4->Click(); }, &portrait},
        {"the listing", [] { Form1->Button5->Click(); }, &portrait},
        {"a picture set and converted",
         [&opened] {
             Form1->Image1->Picture()->Assign(opened);
             Form1->Image1->Picture()->Bitmap()->SetPixelFormat(pf8bit);
         },
         &opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        QApplication::setActiveWindow(Form1->Handle());
        TInspectorWindow* window = Open();
        ASSERT_NE(window, nullptr);
        window->SetCursor({500, 500});  // beyond any picture: kept inside it
        c.convert();
        QCoreApplication::processEvents();
        TBitmap after = *c.before;
        after.SetPixelFormat(pf8bit);
        const Plain p = Compute(*c.before, after);
        const auto& last = window->Watch().Last();
        ASSERT_TRUE(last);
        EXPECT_EQ(StorageOf(last->before), StorageOf(*c.before));
        EXPECT_EQ(StorageOf(last->after), StorageOf(after));
        const TConversionFigures& f = last->Figures();
        ExpectFiguresAsWorkedOut(f, p);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(f.uses[static_cast<std::size_t>(i)], p.uses[static_cast<std::size_t>(i)]) << "entry " << i;

        // What the window says, in words a screen reader reaches.
        const long long pixels = static_cast<long long>(c.before->Width()) * c.before->Height();
        EXPECT_EQ(Text(window, "Changed"),
                  "改變顏色的像素：" + std::to_string(p.changed) + "／" + std::to_string(pixels));
        EXPECT_EQ(Text(window, "ColorsBefore"), "轉換前的顏色數：" + std::to_string(p.colorsBefore));
        EXPECT_EQ(Text(window, "ColorsAfter"), "轉換後的顏色數：" + std::to_string(p.colorsAfter));
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.3f", p.mean);
        EXPECT_EQ(Text(window, "MeanError"), std::string("平均誤差：") + mean);
        const std::string largest = "最大誤差：" + OneDecimal(p.largest) + "，在 (" + std::to_string(p.at.x()) + "," +
                                    std::to_string(p.at.y()) + ")";
        auto* button = window->findChild<QPushButton*>("Largest");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(AccessibleText(button, QAccessible::Name), largest);
        EXPECT_EQ(AccessibleText(window->ErrorMap(), QAccessible::Description), largest + "；平均誤差：" + mean);
        // The ten most used entries, most first, the lower index first among equals.
        std::vector<int> order(256);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&p](int a, int b) { return p.uses[a] > p.uses[b]; });
        std::string most = "最常用的十個調色盤項目：";
        for (int rank = 0; rank < 10 && p.uses[order[rank]] > 0; ++rank) {
            const TColor e = Halftone(order[rank]);
            most += "\n索引 " + std::to_string(order[rank]) + "（R=" + std::to_string(GetRValue(e)) +
                    " G=" + std::to_string(GetGValue(e)) + " B=" + std::to_string(GetBValue(e)) + "）：" +
                    std::to_string(p.uses[order[rank]]) + " 個像素";
        }
        EXPECT_EQ(Text(window, "MostUsed"), most);
        EXPECT_EQ(AccessibleText(window->Histogram(), QAccessible::Description), most);

        // The histogram's bars: the most used entry's bar reaches the top in its colour; an
        // unused entry's column is empty above its colour strip.
        TPaletteHistogram& histogram = *window->Histogram();
        const QImage bars = histogram.grab().toImage();
        const QRect top = histogram.BarColumn(order[0]);
        EXPECT_EQ(bars.pixel(top.left(), top.top() + 1), ToQRgb(Halftone(order[0])));
        const auto unused = std::find(p.uses.begin(), p.uses.end(), 0);
        if (unused != p.uses.end()) {
            const QRect column = histogram.BarColumn(static_cast<int>(unused - p.uses.begin()));
            EXPECT_EQ(bars.pixel(column.left(), column.bottom()), histogram.palette().color(QPalette::Window).rgb());
        }
        // Pointing at a bar, or choosing it by the keyboard, says its index, colour and count.
        const QRect column = histogram.BarColumn(order[1]);
        MoveOver(&histogram, QPointF(column.center()));
        const TColor second = Halftone(order[1]);
        const std::string bar = "索引 " + std::to_string(order[1]) + "：R=" + std::to_string(GetRValue(second)) +
                                " G=" + std::to_string(GetGValue(second)) + " B=" + std::to_string(GetBValue(second)) +
                                "，" + std::to_string(p.uses[order[1]]) + " 個像素";
        EXPECT_EQ(Text(window, "Bar"), bar);
        QTest::keyClick(&histogram, Qt::Key_End);
        EXPECT_EQ(
            Text(window, "Bar").rfind("索引 255：R=255 G=255 B=255，" + std::to_string(p.uses[255]) + " 個像素", 0),
            0u);

        // Choosing the largest error moves the cursor there; the loupe then shows the pixel
        // before, after, or its error.
        button->click();
        EXPECT_EQ(window->Cursor(), p.at);
        const TColor from = c.before->PixelColor(p.at.x(), p.at.y()), to = after.PixelColor(p.at.x(), p.at.y());
        window->SetView(TLoupeView::Before);
        EXPECT_EQ(window->Line(), Probe24(p.at.x(), p.at.y(), from) + " " + Hex(from));
        EXPECT_EQ(window->Loupe()->grab().toImage().pixel(window->Loupe()->CellOf(p.at.x(), p.at.y()).center()),
                  ToQRgb(from));
        window->SetView(TLoupeView::After);
        EXPECT_EQ(window->Line(), Probe8(p.at.x(), p.at.y(), after.Pixels().Row(p.at.y())[p.at.x()]) + " " + Hex(to));
        EXPECT_EQ(window->Loupe()->grab().toImage().pixel(window->Loupe()->CellOf(p.at.x(), p.at.y()).center()),
                  ToQRgb(to));
        window->SetView(TLoupeView::Error);
        EXPECT_EQ(window->Line(), "(" + std::to_string(p.at.x()) + "," + std::to_string(p.at.y()) + ")的誤差=" +
                                      OneDecimal(p.largest) + " 轉換前 " + Hex(from) + " 轉換後 " + Hex(to));
        EXPECT_EQ(window->Loupe()->grab().toImage().pixel(window->Loupe()->CellOf(p.at.x(), p.at.y()).center()),
                  HeatColor(p.largest).rgb());
    }
}

// A picture opened as the user does and converted by a button: the figures, the loupe and the
// line are the opened picture's, worked out the plain way.
TEST_F(Inspector, TheFiguresAndTheLoupeFollowAnOpenedPictureConvertedByAButton)
{
    const TBitmap opened =
        Picture24(19, 11, [](int x, int y) { return TColor((x * 0x9E3779 + y * 0x3C6EF3 + 0x1234) & 0xFFFFFF); });
    TBitmap filled = opened;
    for (int y = 0; y + 1 < opened.Height(); ++y)  // the fill paints every row but the bottom
        for (int x = 0; x < opened.Width(); ++x)
            filled.Canvas().SetPixel(x, y, RGB(0, 0, 255));
    struct Case {
        const char* name;
        TButton* (*button)();
        const TBitmap* before;
    };
    const Case cases[] = {
        {"the 8-bit probe", [] { return Form1->Button4; }, &opened},
        {"the 8-bit fill", [] { return Form1->Button3; }, &filled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow();
        QApplication::setActiveWindow(Form1->Handle());
        OpenAsTheUserDoes(opened, "small.bmp");
        TInspectorWindow* window = Open();
        ASSERT_NE(window, nullptr);
        window->SetCursor({500, 500});  // beyond the opened picture: kept inside it
        EXPECT_EQ(window->Cursor(), QPoint(18, 10));
        c.button()->Click();
        QCoreApplication::processEvents();

        // After: each pixel the palette entry nearest its colour.
        TBitmap after(c.before->Width(), c.before->Height(), pf8bit);
        for (int y = 0; y < after.Height(); ++y)
            for (int x = 0; x < after.Width(); ++x)
                after.Pixels().Row(y)[x] = static_cast<std::uint8_t>(NearestHalftone(c.before->PixelColor(x, y)));
        ASSERT_EQ(StorageOf(*Form1->Image1->Picture()->Bitmap()), StorageOf(after));
        const Plain p = Compute(*c.before, after);
        const auto& last = window->Watch().Last();
        ASSERT_TRUE(last);
        EXPECT_EQ(StorageOf(last->before), StorageOf(*c.before));
        const TConversionFigures& f = last->Figures();
        ExpectFiguresAsWorkedOut(f, p);
        EXPECT_EQ(Text(window, "Changed"), "改變顏色的像素：" + std::to_string(p.changed) + "／" +
                                               std::to_string(c.before->Width() * c.before->Height()));
        EXPECT_EQ(Text(window, "ColorsBefore"), "轉換前的顏色數：" + std::to_string(p.colorsBefore));
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.3f", p.mean);
        EXPECT_EQ(Text(window, "MeanError"), std::string("平均誤差：") + mean);

        // The loupe and the line at the opened picture's corner, before and after.
        const QPoint corner(18, 10);
        window->SetCursor(corner);
        const int index = after.Pixels().Row(corner.y())[corner.x()];
        EXPECT_EQ(Text(window, "Line"), Probe8(corner.x(), corner.y(), index));
        EXPECT_EQ(window->Loupe()->grab().toImage().pixel(window->Loupe()->CellOf(corner.x(), corner.y()).center()),
                  ToQRgb(Halftone(index)));
        window->SetView(TLoupeView::Before);
        const TColor from = c.before->PixelColor(corner.x(), corner.y());
        EXPECT_EQ(window->Line(), Probe24(corner.x(), corner.y(), from) + " " + Hex(from));
        EXPECT_EQ(window->Loupe()->grab().toImage().pixel(window->Loupe()->CellOf(corner.x(), corner.y()).center()),
                  ToQRgb(from));
    }
}

TEST_F(Inspector, TheRecordIsKeptWhileTheWindowIsClosedAndOnlyAChangeFrom24To8MakesOne)
{
    Form1->Button4->Click();  // before the window opens
    TInspectorWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Watch().Last());
    const std::vector<std::uint8_t> after = StorageOf(window->Watch().Last()->after);
    Form1->Button1->Click();  // back to 24 bits
    Form1->Button4->Click();  // and to 8 again: the picture of palette colours converts exactly
    ASSERT_TRUE(window->Watch().Last());
    EXPECT_EQ(window->Watch().Last()->Figures().changed, 0);
    EXPECT_EQ(StorageOf(window->Watch().Last()->after), after);
    Form1->Button4->Click();  // at 8 bits already: no change, the record stays
    EXPECT_EQ(window->Watch().Last()->Figures().changed, 0);
}

TEST_F(Inspector, EveryPartHasItsTextForScreenReadersAndTakesTheFocusInTurn)
{
    Form1->Button5->Click();
    TInspectorWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->SetCursor({3, 4});
    EXPECT_EQ(AccessibleText(window, QAccessible::Name), "檢視器");
    QAccessibleInterface* loupe = QAccessible::queryAccessibleInterface(window->Loupe());
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->role(), QAccessible::Graphic);
    EXPECT_EQ(loupe->text(QAccessible::Name).toStdString(), "放大鏡");
    EXPECT_EQ(loupe->text(QAccessible::Description).toStdString(), window->Line());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->ErrorMap())->role(), QAccessible::Graphic);
    EXPECT_EQ(AccessibleText(window->ErrorMap(), QAccessible::Name), "誤差圖");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->Histogram())->role(), QAccessible::Chart);
    EXPECT_EQ(AccessibleText(window->Histogram(), QAccessible::Name), "調色盤使用次數");
    // Each figure is a label whose accessible name is its text.
    for (const char* name : {"Line", "Hex", "Zoom", "Status", "Changed", "ColorsBefore", "ColorsAfter", "MeanError",
                             "ErrorText", "Bar", "MostUsed"}) {
        auto* label = window->findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(label->text().isEmpty()) << name;
        EXPECT_EQ(AccessibleText(label, QAccessible::Name), label->text().toStdString()) << name;
    }
    // Tab reaches every part, each showing the ring over its edge.
    QApplication::setActiveWindow(window);
    window->Loupe()->setFocus();
    std::set<std::string> reached;
    for (int i = 0; i < 20; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        reached.insert(focus->objectName().toStdString());
        const auto* ring = dynamic_cast<TFocusRing*>(window->findChild<QWidget*>("FocusRing"));
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->Around(), focus);
        EXPECT_TRUE(ring->isVisible());
        const QImage shot = window->grab().toImage();
        const QPoint corner = focus->mapTo(window, QPoint(0, 0));
        const QRgb text = window->palette().color(QPalette::WindowText).rgb();
        EXPECT_EQ(shot.pixel(corner + QPoint(1, focus->height() / 2)), text) << focus->objectName().toStdString();
        EXPECT_EQ(shot.pixel(corner + QPoint(focus->width() / 2, focus->height() - 2)), text)
            << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const char* name :
         {"Loupe", "Line", "View", "Changed", "MeanError", "Largest", "ErrorMap", "Histogram", "MostUsed"})
        EXPECT_TRUE(reached.count(name)) << name;
}

}  // namespace
