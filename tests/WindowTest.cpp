/*
 * Drives the program's window and its message box through Qt and checks what a user, the window
 * system or a screen reader would meet. The form tests reach the window through the global Form1
 * and compare the program's own getters with the widgets under them, with a grabbed image of the
 * window or with the effect of simulated keys and mouse events. The box tests cannot act after
 * calling ShowMessage, which returns only once the box is closed. They therefore queue a timer
 * first, let it inspect and close the box from inside the modal loop, and check the values it left
 * in locals afterwards.
 */
#include "Dialogs.h"
#include "Exceptions.h"
#include "Expect.h"
#include "FormFixture.h"
#include "PixelHelpers.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

namespace {

// Expected state of one control; the order of the rows matters too, as row i is compared with the
// form's i-th control. A null caption marks a control that is not a button, which skips the checks
// of caption and click handler.
struct ControlRow {
    const char* name;
    const char* className;
    int left, top, width, height;
    int tabOrder;
    const char* caption;
};

// The window's controls as designed, in creation order.
const ControlRow kControls[] = {
    {"Image1", "TImage", 8, 8, 257, 306, -1, nullptr},
    {"Button1", "TButton", 496, 192, 137, 25, 0, "用scanline讀顏色 24bit"},
    {"Button2", "TButton", 496, 128, 137, 25, 1, "用tcolor寫顏色 24bit"},
    {"Button3", "TButton", 496, 160, 137, 25, 2, "用tcolor寫顏色 8bit"},
    {"Button4", "TButton", 496, 224, 137, 25, 3, "用scanline讀顏色 8bit"},
    {"ColorGrid1", "TColorGrid", 496, 8, 136, 112, 4, nullptr},
    {"Button5", "TButton", 496, 256, 137, 25, 5, "顯示256色盤的rgb值"},
    {"Memo1", "TMemo", 272, 8, 217, 305, 6, nullptr},
};

using Window = FormTest;

// Checks the settings twice where it can, in the form's own properties and in the Qt widget, so
// that a value kept by the form but not passed on to Qt fails.
TEST_F(Window, HasTheDesignedSettings)
{
    EXPECT_EQ(Form1->Name(), "Form1");
    EXPECT_EQ(Form1->Caption(), "測試");
    EXPECT_EQ(Form1->Handle()->windowTitle().toStdString(), "測試");
    // Left, top and the outer size, frame included. The widget's own size follows from it: 651 - 2
    // * 4 = 643 wide and 359 - 2 * 4 - 19 = 332 high.
    EXPECT_EQ((std::vector{Form1->Left(), Form1->Top(), Form1->Width(), Form1->Height()}),
              (std::vector{192, 114, 651, 359}));
    // A 4-pixel frame on each side and a 19-pixel caption come off the outer size.
    EXPECT_EQ(Form1->Handle()->size(), QSize(643, 332));
    EXPECT_EQ(Form1->Color(), clBtnFace);
    const QFont font = Form1->Handle()->font();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.families().value(0), "MS Sans Serif");
    // The Han font has to be somewhere in the family list for fallback, while the designed Latin
    // font stays first.
    EXPECT_TRUE(font.families().contains("Noto Sans CJK TC"));
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
}

// Qt's offscreen screen is 800 x 800: the designed frame, 651 pixels wide at x = 192, would end
// at 843, so it opens moved back by the overhang; its top stays where it was designed.
TEST_F(Window, OpensMovedJustInsideAScreenTooNarrowForItsDesignedPlace)
{
    // The expected place is worked out from this screen size, so with another screen the next
    // check would mean nothing and the test stops here.
    ASSERT_EQ(Form1->Handle()->screen()->availableGeometry(), QRect(0, 0, 800, 800));
    // The overhang is 843 - 800 = 43 pixels, and 192 - 43 = 149 = 800 - 651.
    EXPECT_EQ(Form1->Handle()->pos(), QPoint(800 - 651, 114));
}

TEST_F(Window, HoldsEveryControlAtItsPlaceInCreationOrder)
{
    // Fatal on a mismatch, because the loop below indexes Controls() by the table's rows.
    ASSERT_EQ(Form1->Controls().size(), std::size(kControls));
    // Sibling widgets stack in the order of the form's children (which hold its keys' shortcuts too).
    QObjectList stacking;
    // children() also returns objects that are not widgets, such as shortcuts; leaving them out
    // makes a position in this list comparable with a row number.
    for (QObject* child : Form1->Handle()->children())
        if (child->isWidgetType())
            stacking.push_back(child);
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const ControlRow& row = kControls[i];
        const TControl& control = *Form1->Controls()[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(control.Name(), row.name);
        EXPECT_STREQ(control.ClassName(), row.className);
        EXPECT_EQ(control.Handle()->geometry(), QRect(row.left, row.top, row.width, row.height));
        EXPECT_EQ(control.TabOrder(), row.tabOrder);
        EXPECT_TRUE(control.Handle()->isVisible());
        // Created first, stacked lowest.
        EXPECT_EQ(stacking.indexOf(control.Handle()), static_cast<int>(i));
        if (row.caption) {
            // A cast to a reference throws std::bad_cast when the control is no TButton, which
            // fails the test rather than reading a wrong type.
            const auto& button = dynamic_cast<const TButton&>(control);
            EXPECT_EQ(button.Caption(), row.caption);
            EXPECT_TRUE(button.OnClick);
        }
    }
    // The form's member and the lookup by name must give the same object, not merely an equal one.
    EXPECT_EQ(Form1->Button1, Form1->FindControl("Button1"));
    EXPECT_EQ(Form1->Memo1, Form1->FindControl("Memo1"));
}

TEST_F(Window, StartsWithTheStoredPictureTheGridAtBlueAndAnEmptyList)
{
    EXPECT_EQ(Picture().Width(), 257);
    EXPECT_EQ(Picture().Height(), 306);
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    EXPECT_TRUE(Form1->Image1->AutoSize());

    const TColorGrid& grid = *Form1->ColorGrid1;
    EXPECT_EQ(grid.ForegroundIndex(), 12);
    EXPECT_EQ(grid.ForegroundColor(), RGB(0, 0, 255));
    // The 16 cells take the palette's two ends: cells 0 to 7 are entries 0 to 7, and cells 8 to 15
    // are entries 12 to 19. Cell 12, for example, is entry 16, the blue expected above.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(TColorGrid::CellColor(i), ToColor(DEFAULT_PALETTE[i < 8 ? i : i + 4])) << "cell " << i;
    // The nearest indexes outside on either side, where a check that is off by one would show.
    for (int outside : {-1, 16}) {
        ExpectThrowSaying<EInvalidOperation>([&] { TColorGrid::CellColor(outside); },
                                             "no cell " + std::to_string(outside));
        ExpectThrowSaying<EInvalidOperation>([&] { Form1->ColorGrid1->SetForegroundIndex(outside); },
                                             "cells are 0 to 15");
    }
    // The refused calls above must leave the selection as it was.
    EXPECT_EQ(grid.ForegroundIndex(), 12);

    TMemo& memo = *Form1->Memo1;
    EXPECT_EQ(memo.Lines()->Count(), 0);
    EXPECT_EQ(memo.ImeName(), "中文 (繁體) - 新注音");
    EXPECT_EQ(memo.ScrollBars(), TScrollStyle::ssVertical);
    const auto* area = static_cast<QAbstractScrollArea*>(memo.Handle());
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Added lines may wait before they are put into the widget, so both ways of bringing them over are
// tried: the event loop, and a read through Lines().
TEST_F(Window, LinesAddedInARowReachTheListWhenReadOrWhenTheEventLoopRuns)
{
    TMemo& memo = *Form1->Memo1;
    // Looks at the widget directly, since asking through Lines() would itself bring waiting lines
    // over and hide whether the event loop had done it.
    const auto* edit = static_cast<const QPlainTextEdit*>(memo.Handle());
    memo.Lines()->Add("256色值0 ");
    memo.Lines()->Add("two");
    QApplication::processEvents();
    EXPECT_EQ(edit->toPlainText().toStdString(), "256色值0 \ntwo");
    memo.Lines()->Add("three");
    // No events are processed between the third Add and this read, so the count is right only if
    // the read takes the waiting line into account.
    EXPECT_EQ(memo.Lines()->Count(), 3);
    EXPECT_EQ(memo.Lines()->Strings(2), "three");
    for (int outside : {-1, 3})
        ExpectThrowSaying<EListError>([&] { memo.Lines()->Strings(outside); }, "outside the list's lines 0 to 2");
    // Still without the event loop: the reads above have put "three" into the widget.
    EXPECT_EQ(edit->toPlainText().toStdString(), "256色值0 \ntwo\nthree");
}

// What the user typed before the program adds two lines, and the lines the list then holds.
struct TypedThenAdded {
    const char* name;
    const char* typed;  // "\n" is the Enter key
    // Lines the list reports after the typing. An empty last line left by Enter is not counted, so
    // "abc" and "abc\n" both give 1.
    int countBefore;
    std::vector<std::string> lines;
};

// Adds the parameter to the form's fixture through WithParamInterface, because TestWithParam would
// bring in a second testing::Test base.
class LinesAfterTyping : public FormTest, public testing::WithParamInterface<TypedThenAdded> {};

// After "abc" and Enter the editor shows an empty second line that the list does not count. The
// first added line must fill that line instead of leaving a gap, whereas after a second Enter one
// empty line is counted and stays.
TEST_P(LinesAfterTyping, AddedLinesFollowTheLastLineAsTheListCountsThem)
{
    const TypedThenAdded& c = GetParam();
    TMemo& memo = *Form1->Memo1;
    memo.Handle()->setFocus();
    // Goes byte by byte, so the typed texts must be plain ASCII; a multi-byte character would be
    // split into wrong ones.
    for (const char* at = c.typed; *at; ++at) {
        if (*at == '\n')
            QTest::keyClick(memo.Handle(), Qt::Key_Return);
        else
            QTest::keyClicks(memo.Handle(), QString(QChar(*at)));
    }
    // Fatal, since the place of the added lines is judged by this count.
    ASSERT_EQ(memo.Lines()->Count(), c.countBefore);
    memo.Lines()->Add("256色值0 ");
    memo.Lines()->Add("two");
    EXPECT_EQ(LinesOf(memo), c.lines);
    // Lines added now go right after them, as the count says.
    memo.Lines()->Add("three");
    EXPECT_EQ(memo.Lines()->Count(), static_cast<int>(c.lines.size()) + 1);
    EXPECT_EQ(memo.Lines()->Strings(memo.Lines()->Count() - 1), "three");
}

const TypedThenAdded kTypedThenAdded[] = {
    {"nothing", "", 0, {"256色值0 ", "two"}},
    {"aLine", "abc", 1, {"abc", "256色值0 ", "two"}},
    {"aLineAndEnter", "abc\n", 1, {"abc", "256色值0 ", "two"}},
    {"aLineAndTwoEnters", "abc\n\n", 2, {"abc", "", "256色值0 ", "two"}},
    {"onlyEnter", "\n", 1, {"", "256色值0 ", "two"}},
};

// The row's name becomes part of the test's name, so names must be unique and hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Typed, LinesAfterTyping, testing::ValuesIn(kTypedThenAdded),
                         [](const auto& info) { return info.param.name; });

TEST_F(Window, ShowsThePicturePixelForPixelAndTheGridsColors)
{
    // The grab covers the client area without frame or caption, so the controls' designed
    // positions serve directly as image coordinates.
    const QImage shot = Form1->Handle()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(643, 332));
    // The picture sits at (8, 8) and is 257 x 306, so its corners are (0, 0) to (256, 305); they
    // catch a picture that is shifted, scaled or cut off.
    for (auto [x, y] : {std::pair{0, 0}, {256, 0}, {128, 100}, {40, 250}, {200, 200}, {0, 305}, {256, 305}})
        EXPECT_EQ(shot.pixel(8 + x, 8 + y), ToQRgb(Picture().PixelColor(x, y))) << x << "," << y;
    // Cells are 34 x 28 from the grid's top left; a point near a cell's corner misses the marker.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(shot.pixel(496 + i % 4 * 34 + 4, 8 + i / 4 * 28 + 4), ToQRgb(TColorGrid::CellColor(i)))
            << "cell " << i;
    // "FG" is drawn in a light colour on the blue cell 12, and nothing on the cells around it.
    auto lightIn = [&shot](int cell) {
        // Counts the pixels whose three channels are all above 160. The blue of cell 12 has no red
        // or green, so its background adds nothing and only the marker counts.
        int n = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 34; ++x) {
                // Cell 12 is column 0 of row 3, so its pixels start at (496, 8 + 3 * 28) = (496,
                // 92).
                const QRgb p = shot.pixel(496 + cell % 4 * 34 + x, 8 + cell / 4 * 28 + y);
                n += qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) > 160;
            }
        return n;
    };
    // A lower bound rather than an exact count, as the number of light pixels depends on how the
    // font is drawn. Cells 8 and 13 are the neighbours above and to the right.
    EXPECT_GT(lightIn(12), 20);
    EXPECT_EQ(lightIn(8), 0);
    EXPECT_EQ(lightIn(13), 0);
}

TEST_F(Window, ThePrimaryButtonPicksTheForegroundCellByPressOrDrag)
{
    QWidget* grid = Form1->ColorGrid1->Handle();
    // x = 112 lies in column 112 / 34 = 3 and y = 10 in row 0, which is cell 3.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(3 * 34 + 10, 10));
    EXPECT_EQ(Form1->ColorGrid1->ForegroundIndex(), 3);
    EXPECT_EQ(Form1->ColorGrid1->ForegroundColor(), RGB(128, 128, 0));

    // Pressed in cell 0 and dragged to (39, 61), which is column 1 of row 2: cell 2 * 4 + 1 = 9.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(5, 5));
    // A move has no button of its own, hence NoButton; the left button being held is told by the
    // next argument, which is what makes this a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(34 + 5, 2 * 28 + 5), grid->mapToGlobal(QPointF(39, 61)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(39, 61));
    EXPECT_EQ(Form1->ColorGrid1->ForegroundIndex(), 9);

    QTest::mouseClick(grid, Qt::RightButton, {}, QPoint(5, 5));  // no background cell to pick
    EXPECT_EQ(Form1->ColorGrid1->ForegroundIndex(), 9);
}

TEST_F(Window, ArrowKeysMoveTheForegroundCellWithinTheGrid)
{
    QWidget* grid = Form1->ColorGrid1->Handle();
    struct Step {
        Qt::Key key;
        int cell;
    };
    // From cell 12: each edge is met away from the corners too, where a move that wrapped to the
    // next or the previous row would show.
    const Step steps[] = {{Qt::Key_Up, 8},    {Qt::Key_Right, 9},  {Qt::Key_Home, 0},  {Qt::Key_Left, 0},
                          {Qt::Key_Up, 0},    {Qt::Key_Down, 4},   {Qt::Key_Left, 4},  {Qt::Key_Up, 0},
                          {Qt::Key_Right, 1}, {Qt::Key_Up, 1},     {Qt::Key_Right, 2}, {Qt::Key_Right, 3},
                          {Qt::Key_Right, 3}, {Qt::Key_Down, 7},   {Qt::Key_Right, 7}, {Qt::Key_Left, 6},
                          {Qt::Key_End, 15},  {Qt::Key_Right, 15}, {Qt::Key_Down, 15}, {Qt::Key_Left, 14},
                          {Qt::Key_Down, 14}, {Qt::Key_Left, 13},  {Qt::Key_Left, 12}, {Qt::Key_Left, 12},
                          {Qt::Key_A, 12}};  // a key the grid does not take moves nothing
    // Each step starts from the cell the step before it left, so the order of the table matters.
    // Left at cell 4 must stay at 4 where a plain minus one would give 3, and Right at cell 3 must
    // not reach 4.
    for (const Step& step : steps) {
        QTest::keyClick(grid, step.key);
        EXPECT_EQ(Form1->ColorGrid1->ForegroundIndex(), step.cell) << QTest::toString(step.key);
    }
}

TEST_F(Window, TabMovesThroughTheControlsInTheirTabOrder)
{
    // Button1 stands at both ends, so the way from the last control back to the first is checked
    // too.
    const char* order[] = {"Button1", "Button2", "Button3", "Button4", "ColorGrid1", "Button5", "Memo1", "Button1"};
    // A widget gets the application's focus only in an active window; without this the focus check
    // below could find none.
    QApplication::setActiveWindow(Form1->Handle());
    EXPECT_EQ(QApplication::focusWidget(), Form1->Button1->Handle());
    QWidget* at = Form1->Button1->Handle();
    for (const char* name : order) {
        EXPECT_EQ(at, Form1->FindControl(name)->Handle()) << name;
        at = at->nextInFocusChain();
        // Qt's focus chain links all of the window's widgets, also those Tab does not stop at.
        // They are passed over here, as Tab itself does.
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
    }
}

TEST_F(Window, SpaceAndEnterPressTheFocusedButton)
{
    int clicks = 0;
    // Replaces the button's designed handler, so that a click is only counted and opens no message
    // box.
    Form1->Button1->OnClick = [&clicks](TObject*) { ++clicks; };
    QWidget* button = Form1->Button1->Handle();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(button, enter);
        QTest::qWait(250);  // Enter shows the button pressed for a moment before it clicks
    }
    // One click from Space and one from each of the two Enter keys.
    EXPECT_EQ(clicks, 3);
}

// Each key, pressed wherever the focus is, closes the window through a close event, as the
// window manager's close does; the other controls never see it.
TEST_F(Window, CtrlQAndCtrlWCloseTheWindowFromAnyControl)
{
    // Watches the form's events and returns false for each, so the close it counts still goes
    // through.
    struct Closes : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Close;
            return false;
        }
    };
    for (auto [key, name] : {std::pair{Qt::Key_Q, "Ctrl+Q"}, {Qt::Key_W, "Ctrl+W"}})
        for (const char* focused : {"Button1", "ColorGrid1", "Memo1"}) {
            SCOPED_TRACE(testing::Message() << name << " in " << focused);
            // The pass before closed the window, so each combination opens it anew and looks up
            // its control only then.
            OpenWindow();
            QApplication::setActiveWindow(Form1->Handle());
            QWidget* control = Form1->FindControl(focused)->Handle();
            control->setFocus();
            Closes closes;
            // The filter sits on the form, not on the focused control, because the close event
            // goes to the window. Destroying `closes` at the end of the pass takes the filter off
            // again.
            Form1->Handle()->installEventFilter(&closes);
            QTest::keyClick(control, key, Qt::ControlModifier);
            EXPECT_FALSE(Form1->Visible());
            EXPECT_EQ(closes.count, 1);
            EXPECT_EQ(Form1->Memo1->Lines()->Count(), 0);  // the list took no key
        }
}

TEST_F(Window, HanCharactersTakeTheirTraditionalChineseForms)
{
    // Lays the text out without drawing it, to learn which fonts Qt picks for the button's font,
    // fallback included.
    QTextLayout layout(QString::fromUtf8("讀顏色"), Form1->Button1->Handle()->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // Without any runs the loop below would check nothing and the test would pass.
    ASSERT_FALSE(runs.isEmpty());
    // A glyph run has a single font, so a character taken from another font would form a run of
    // its own and fail here.
    for (const QGlyphRun& run : runs)
        EXPECT_EQ(run.rawFont().familyName(), "Noto Sans CJK TC");
}

TEST_F(Window, AnErrorInAClickIsShownAndTheProgramRunsOn)
{
    // The exception leaves the click handler; it has to be caught on the way and shown as a
    // message, or it would end the test.
    Form1->Button1->OnClick = [](TObject*) { throw EInvalidGraphicOperation("Scan line 306 is outside"); };
    Form1->Button1->Click();
    Form1->Button1->Click();
    // Two clicks give two messages: the first error neither stops the second click nor swallows
    // its message.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Scan line 306 is outside", "Scan line 306 is outside"}));
    Form1->Button2->Click();  // the next click works
    // Button2 paints with the grid's colour, which is still the blue it starts with, so a blue
    // pixel shows that the handler ran.
    EXPECT_EQ(Picture().PixelColor(0, 0), clBlue);
}

// Closes any box a failed check left open, so a fault fails the test instead of hanging it.
void CloseBoxLaterIfLeftOpen()
{
    // The timer can fire only while events are processed, which the box's own modal loop does.
    // When no box is open by then, nothing happens.
    QTimer::singleShot(5000, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
}

// The real message box, opened and closed from a timer inside its own modal loop.
TEST(MessageBox, ShowsOneLineWithOneOkButtonCentredAndCopiesItsText)
{
    QString title, text, copied, button;
    int buttons = 0;
    bool modal = false;
    // Starts far from the centre, so that the check fails if the timer never gets to measure the
    // box.
    QPoint offCentre(99, 99);
    // Queued before ShowMessage, it fires once the box's loop runs. Capturing locals by reference
    // works because ShowMessage does not return before the box is closed.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Inside a lambda a fatal check leaves only the lambda; the test goes on and fails on the
        // values that were never filled in.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        // Measured with the frame, since it is the whole window that has to be centred.
        offCentre = box->frameGeometry().center() - box->screen()->availableGeometry().center();
        modal = box->isModal();
        const auto labels = box->findChildren<QLabel*>();
        if (labels.size() == 1)
            text = labels.front()->text();
        const auto pushButtons = box->findChildren<QPushButton*>();
        buttons = static_cast<int>(pushButtons.size());
        if (buttons == 1)
            button = pushButtons.front()->text();
        // Emptied first, so that text left from earlier cannot pass for a copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        // Comes last because it closes the box, after which `box` must not be used.
        QTest::keyClick(box, Qt::Key_Return);
    });
    CloseBoxLaterIfLeftOpen();
    ShowMessage("(0,0)的8bitCOLOR=15 ");
    EXPECT_EQ(title.toStdString(), Application->Title());
    EXPECT_TRUE(modal);
    EXPECT_EQ(text.toStdString(), "(0,0)的8bitCOLOR=15 ");
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(button, "OK");
    EXPECT_EQ(copied.toStdString(), "(0,0)的8bitCOLOR=15 ");
    // One pixel is allowed, in one direction only, for the rounding when the sizes of frame and
    // screen cannot share an exact middle.
    EXPECT_LE(offCentre.manhattanLength(), 1)
        << "the frame's middle is off the screen's by " << offCentre.x() << "," << offCentre.y();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every accessible below `root`, depth first, as a screen reader walks them.
void CollectBelow(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out)
{
    // The root itself is not added; a caller that needs it puts it in first. Children reported as
    // null are skipped, and each child comes before its own descendants.
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i)) {
            out.push_back(child);
            CollectBelow(child, out);
        }
}

// A screen reader announces an alert's text in full, whatever it holds: a sentence, or one
// "word" like the 8-bit probe's. It must be there once, or it is said twice.
TEST(MessageBox, IsAnAlertFromTheApplicationDownWhoseTextIsThereOnce)
{
    for (const char* message : {"(0,0)的R=254 G=246 B=249", "(0,0)的8bitCOLOR=245 "}) {
        SCOPED_TRACE(message);
        int alerts = 0, copies = 0;
        std::string boxName;
        QTimer::singleShot(0, [&] {
            std::vector<QAccessibleInterface*> all;
            // The walk starts at the application, so an alert that exists but is not linked into
            // the tree is not found.
            CollectBelow(QAccessible::queryAccessibleInterface(qApp), all);
            for (QAccessibleInterface* alert : all) {
                if (alert->role() != QAccessible::AlertMessage)
                    continue;
                ++alerts;
                boxName = alert->text(QAccessible::Name).toStdString();
                // Starts with the alert itself, as its own texts count as well as those of its
                // parts.
                std::vector<QAccessibleInterface*> inside{alert};
                CollectBelow(alert, inside);
                for (QAccessibleInterface* part : inside)
                    for (QAccessible::Text t :
                         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                        copies += part->text(t) == QString::fromUtf8(message);
            }
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        });
        CloseBoxLaterIfLeftOpen();
        ShowMessage(message);
        EXPECT_EQ(alerts, 1);
        EXPECT_EQ(boxName, Application->Title());
        EXPECT_EQ(copies, 1);
    }
}

TEST(MessageBox, EscapeClosesIt)
{
    // Escape is the only key sent. If it did not work, the second timer would close the box after
    // five seconds.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    CloseBoxLaterIfLeftOpen();
    ShowMessage("x");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
