#include "AboutBox.h"
#include "AccessibilityOn.h"
#include "FormFixture.h"
#include "SaveDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Desktop = FormTest;

QString NameOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); }

TEST_F(Desktop, EveryControlHasAnAccessibleName)
{
    for (TButton* button : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button5})
        EXPECT_EQ(NameOf(button->Handle()).toStdString(), button->Caption());
    // The picture's says which picture it shows and its size.
    EXPECT_EQ(NameOf(Form1->Image1->Handle()).toStdString(), "肖像圖片，257 × 306 像素");
    EXPECT_EQ(NameOf(Form1->Memo1->Handle()).toStdString(), "色盤清單");
    EXPECT_EQ(NameOf(Form1->ColorGrid1->Handle()).toStdString(), "顏色格");
    EXPECT_EQ(NameOf(Form1->Handle()).toStdString(), "測試");
}

// The window carries the desktop icon's drawing: the grid with blue cell 12 marked, at the sizes
// it is installed at.
TEST_F(Desktop, TheWindowsIconIsTheDesktopIconsDrawing)
{
    const QIcon icon = QApplication::windowIcon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{48, 48}, {256, 256}}));
    const QImage large = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(large.size(), QSize(256, 256));
    EXPECT_EQ(large.pixel(44, 212), qRgb(0, 0, 255));    // cell 12, inside its frame
    EXPECT_EQ(large.pixel(212, 44), qRgb(128, 128, 0));  // cell 3
    EXPECT_EQ(qAlpha(large.pixel(0, 0)), 0);             // the rounded corner is clear
}

TEST_F(Desktop, EachGridCellSaysItsColorAndWhetherItIsTheForeground)
{
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Form1->ColorGrid1->Handle());
    ASSERT_EQ(grid->childCount(), 16);
    EXPECT_EQ(grid->child(0)->text(QAccessible::Name).toStdString(), "紅 0 綠 0 藍 0");
    EXPECT_EQ(grid->child(8)->text(QAccessible::Name).toStdString(), "紅 128 綠 128 藍 128");
    EXPECT_EQ(grid->child(12)->text(QAccessible::Name).toStdString(), "紅 0 綠 0 藍 255，前景");
    EXPECT_TRUE(grid->child(12)->state().selected);
    EXPECT_FALSE(grid->child(3)->state().selected);
    EXPECT_EQ(grid->indexOfChild(grid->child(7)), 7);
    EXPECT_EQ(grid->indexOfChild(grid), -1);
    EXPECT_EQ(grid->child(16), nullptr);
    // A cell is a leaf of the grid, in the grid's window.
    QAccessibleInterface* cell = grid->child(5);
    EXPECT_EQ(cell->parent(), grid);
    EXPECT_TRUE(cell->isValid());
    EXPECT_EQ(cell->object(), nullptr);  // a cell is drawn by the grid, not a widget of its own
    EXPECT_EQ(cell->role(), QAccessible::ListItem);
    EXPECT_EQ(cell->childCount(), 0);
    EXPECT_EQ(cell->child(0), nullptr);
    EXPECT_EQ(cell->indexOfChild(grid), -1);
    EXPECT_EQ(cell->childAt(0, 0), nullptr);
    EXPECT_EQ(cell->window(), Form1->Handle()->windowHandle());
    cell->setText(QAccessible::Name, "x");  // a cell's name is its colour's, not to be set
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), "紅 128 綠 0 藍 128");
    EXPECT_EQ(cell->text(QAccessible::Description), QString());

    Form1->ColorGrid1->Handle()->setFocus();
    QTest::keyClick(Form1->ColorGrid1->Handle(), Qt::Key_Right);
    EXPECT_EQ(grid->child(13)->text(QAccessible::Name).toStdString(), "紅 255 綠 0 藍 255，前景");
    EXPECT_EQ(grid->child(12)->text(QAccessible::Name).toStdString(), "紅 0 綠 0 藍 255");
    EXPECT_EQ(grid->focusChild(), grid->child(13));
    // A cell's place on screen is where it is drawn.
    EXPECT_EQ(grid->child(13)->rect().topLeft(), Form1->ColorGrid1->Handle()->mapToGlobal(QPoint(34, 84)));
}

TEST_F(Desktop, EachControlHasTheRoleOfWhatItIs)
{
    const std::pair<QWidget*, QAccessible::Role> roles[] = {
        {Form1->Handle(), QAccessible::Window},
        {Form1->Image1->Handle(), QAccessible::Graphic},
        {Form1->ColorGrid1->Handle(), QAccessible::List},
        {Form1->Memo1->Handle(), QAccessible::EditableText},
        {Form1->Button1->Handle(), QAccessible::PushButton},
    };
    for (auto [widget, role] : roles)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->role(), role) << NameOf(widget).toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Form1->ColorGrid1->Handle())->child(0)->role(),
              QAccessible::ListItem);
}

// What assistive technology is told while a test runs: each event's kind and the accessible it
// names, with that accessible's name at the time.
class Announcements : public FormTest {
protected:
    struct Told {
        QAccessible::Event type;
        QAccessibleInterface* about;
        std::string name;
    };

    void SetUp() override
    {
        FormTest::SetUp();
        told().clear();
    }

    static std::vector<Told>& told()
    {
        static std::vector<Told> events;
        return events;
    }
    // The accessible that last got the focus, and its name then.
    static const Told* LastFocus()
    {
        // NOLINTNEXTLINE(modernize-loop-convert): std::views::reverse fails under clang 14 with GCC 12's <ranges>.
        for (auto it = told().rbegin(); it != told().rend(); ++it)
            if (it->type == QAccessible::Focus)
                return &*it;
        return nullptr;
    }

    TAccessibilityOn on_{[](QAccessibleEvent* event) {
        QAccessibleInterface* about = event->accessibleInterface();
        told().push_back({event->type(), about, about ? about->text(QAccessible::Name).toStdString() : ""});
    }};
};

TEST_F(Announcements, TheGridSaysItsForegroundCellOnFocusAndOnEachMove)
{
    QApplication::setActiveWindow(Form1->Handle());
    QWidget* widget = Form1->ColorGrid1->Handle();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(widget);
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_NE(LastFocus(), nullptr);
    EXPECT_EQ(LastFocus()->about, grid->child(12));
    EXPECT_EQ(LastFocus()->name, "紅 0 綠 0 藍 255，前景");
    EXPECT_TRUE(grid->child(12)->state().focused);

    told().clear();
    QTest::keyClick(widget, Qt::Key_Down);
    ASSERT_NE(LastFocus(), nullptr);
    EXPECT_EQ(LastFocus()->about, grid->child(12));  // the bottom row: it stays
    QTest::keyClick(widget, Qt::Key_Right);
    EXPECT_EQ(LastFocus()->about, grid->child(13));
    EXPECT_EQ(LastFocus()->name, "紅 255 綠 0 藍 255，前景");
    const bool selected = std::any_of(told().begin(), told().end(), [&](const Told& t) {
        return t.type == QAccessible::Selection && t.about == grid->child(13);
    });
    EXPECT_TRUE(selected);

    // Focus that moves on before the grid's announcement is due leaves the announcement out.
    Form1->Button1->Handle()->setFocus();
    widget->setFocus();
    Form1->Button1->Handle()->setFocus();
    told().clear();
    QApplication::processEvents();
    EXPECT_EQ(LastFocus(), nullptr);
}

// The contrast of two colours as WCAG 2 defines it, from 1 to 21.
double Contrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb c) {
        auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the focus changes on screen, from two pictures of the same place without and with it:
// where, and the least contrast of a changed pixel against itself unfocused and against the
// unchanged pixels beside it (WCAG 2.2's non-text contrast asks 3:1 of both).
struct FocusMark {
    QRect bounds;
    int pixels = 0;
    double againstUnfocused = 21;
    double againstSurroundings = 21;
};

FocusMark MeasureFocusMark(const QImage& without, const QImage& with)
{
    FocusMark mark;
    auto changed = [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); };
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (!changed(x, y))
                continue;
            ++mark.pixels;
            mark.bounds |= QRect(x, y, 1, 1);
            mark.againstUnfocused = std::min(mark.againstUnfocused, Contrast(with.pixel(x, y), without.pixel(x, y)));
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (with.rect().contains(nx, ny) && !changed(nx, ny))
                    mark.againstSurroundings =
                        std::min(mark.againstSurroundings, Contrast(with.pixel(x, y), with.pixel(nx, ny)));
            }
        }
    return mark;
}

TEST_F(Desktop, AFocusedButtonHasARingTwoPixelsWideThatStandsOutThreeToOne)
{
    QApplication::setActiveWindow(Form1->Handle());
    QWidget* button = Form1->Button2->Handle();
    // The button and the window around it.
    const QRect around = button->geometry().adjusted(-4, -4, 4, 4);
    Form1->Button1->Handle()->setFocus();
    const QImage without = Form1->Handle()->grab(around).toImage();
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const QImage with = Form1->Handle()->grab(around).toImage();
    const FocusMark ring = MeasureFocusMark(without, with);
    EXPECT_EQ(ring.bounds, QRect(4, 4, 137, 25));
    EXPECT_GE(ring.againstUnfocused, 3.0);
    EXPECT_GE(ring.againstSurroundings, 3.0);
    // Two pixels deep at the middle of each side.
    for (auto [x, y] :
         {std::pair{4 + 68, 4}, {4 + 68, 5}, {4 + 68, 27}, {4 + 68, 28}, {4, 16}, {5, 16}, {139, 16}, {140, 16}})
        EXPECT_NE(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
}

// The ring of a focused text box: over its whole edge, two pixels deep at the middle of each side,
// 3:1 against what was there and what is beside it. `with` and `without` show the box with a
// margin of 4 pixels around it. What changes inside the text area (the caret) is not the ring.
void ExpectTextBoxRing(const QImage& without, QImage with, QSize box)
{
    const QRect inside = QRect(QPoint(4, 4), box).adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            with.setPixel(x, y, without.pixel(x, y));
    const FocusMark ring = MeasureFocusMark(without, with);
    EXPECT_EQ(ring.bounds, QRect(QPoint(4, 4), box));
    EXPECT_GE(ring.againstUnfocused, 3.0);
    EXPECT_GE(ring.againstSurroundings, 3.0);
    const int midX = 4 + box.width() / 2, midY = 4 + box.height() / 2;
    const int right = 4 + box.width() - 1, bottom = 4 + box.height() - 1;
    for (auto [x, y] : {std::pair{midX, 4},
                        {midX, 5},
                        {midX, bottom - 1},
                        {midX, bottom},
                        {4, midY},
                        {5, midY},
                        {right - 1, midY},
                        {right, midY}})
        EXPECT_NE(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
}

TEST_F(Desktop, TheFocusedListHasARingAsTheButtonsDo)
{
    QApplication::setActiveWindow(Form1->Handle());
    QWidget* memo = Form1->Memo1->Handle();
    const QRect around = memo->geometry().adjusted(-4, -4, 4, 4);
    Form1->Button1->Handle()->setFocus();
    const QImage without = Form1->Handle()->grab(around).toImage();
    memo->setFocus();
    ASSERT_TRUE(memo->hasFocus());
    ExpectTextBoxRing(without, Form1->Handle()->grab(around).toImage(), memo->size());
    // The ring goes with the focus.
    Form1->Button1->Handle()->setFocus();
    EXPECT_EQ(Form1->Handle()->grab(around).toImage(), without);
}

TEST_F(Desktop, TheAboutBoxsLicenceTextHasARingWhenFocused)
{
    bool seen = false;
    WhenModalIsUp<QDialog>([&seen](QDialog& box) {
        auto* text = box.findChild<QPlainTextEdit*>("LicenceText");
        QWidget* close = QApplication::focusWidget();
        if (text && close && close != text && QTest::qWaitForWindowExposed(&box)) {
            seen = true;
            QApplication::processEvents();  // the layout settles before the first picture
            const QRect around = QRect(text->mapTo(&box, QPoint(0, 0)), text->size()).adjusted(-4, -4, 4, 4);
            const QImage without = box.grab(around).toImage();
            text->setFocus();
            EXPECT_TRUE(text->hasFocus());
            ExpectTextBoxRing(without, box.grab(around).toImage(), text->size());
        }
        box.reject();
    });
    ShowAboutBox(Form1->Handle());
    EXPECT_TRUE(seen);
}

TEST_F(Desktop, TheGridMarksItsForegroundCellWithAFocusRingThatStandsOutThreeToOne)
{
    QApplication::setActiveWindow(Form1->Handle());
    QWidget* grid = Form1->ColorGrid1->Handle();
    for (int cell = 0; cell < 16; ++cell) {
        SCOPED_TRACE(cell);
        Form1->ColorGrid1->SetForegroundIndex(cell);
        Form1->Button1->Handle()->setFocus();
        const QImage without = grid->grab().toImage();
        grid->setFocus();
        ASSERT_TRUE(grid->hasFocus());
        const FocusMark ring = MeasureFocusMark(without, grid->grab().toImage());
        // Inside the foreground cell (34 x 28) only, 2 pixels wide at 3 pixels in from its edge.
        EXPECT_EQ(ring.bounds, QRect(cell % 4 * 34 + 3, cell / 4 * 28 + 3, 28, 22));
        EXPECT_EQ(ring.pixels, 2 * 2 * 28 + 2 * 2 * 18);
        EXPECT_GE(ring.againstUnfocused, 3.0);
        EXPECT_GE(ring.againstSurroundings, 3.0);
    }
}

struct FocusKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool forward;
};

// X11 sends Shift+Tab as Backtab with Shift; the tests send both forms.
const FocusKey kFocusKeys[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
    {"ShiftTab", Qt::Key_Tab, Qt::ShiftModifier, false},
    {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, false},
    {"CtrlTab", Qt::Key_Tab, Qt::ControlModifier, true},
    {"CtrlShiftTab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false},
};

TEST_F(Desktop, TabAndCtrlTabLeaveTheListInBothDirections)
{
    EXPECT_FALSE(Form1->Memo1->WantTabs());
    QApplication::setActiveWindow(Form1->Handle());
    QWidget* memo = Form1->Memo1->Handle();
    for (const FocusKey& k : kFocusKeys) {
        SCOPED_TRACE(k.name);
        memo->setFocus();
        ASSERT_TRUE(memo->hasFocus());
        QTest::keyClick(memo, k.key, k.modifiers);
        // The list is last in the tab order: forward wraps to the first button.
        EXPECT_EQ(QApplication::focusWidget(), (k.forward ? Form1->Button1 : Form1->Button5)->Handle());
        EXPECT_EQ(Form1->Memo1->Lines()->Count(), 0) << "a tab was typed";
    }
}

// Whatever the locale the tests run in (ctest's is usually C).
TEST_F(Desktop, QtsOwnTextsAreTraditionalChinese)
{
    auto* edit = static_cast<QPlainTextEdit*>(Form1->Memo1->Handle());
    const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts.join(u'|').toStdString(),
              "復原(&U)\tCtrl+Z|重做(&R)\tCtrl+Y|剪下(&T)\tCtrl+X|複製(&C)\tCtrl+C|貼上(&P)\tCtrl+V|刪除|"
              "全部選擇\tCtrl+A");
}

TEST_F(Desktop, TheListTakesTextFromTheInputMethod)
{
    QWidget* memo = Form1->Memo1->Handle();
    EXPECT_TRUE(memo->testAttribute(Qt::WA_InputMethodEnabled));
    memo->setFocus();
    QInputMethodEvent composing(QString::fromUtf8("ㄘㄜˋ"), {});
    QApplication::sendEvent(memo, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("測試"));
    QApplication::sendEvent(memo, &commit);
    ASSERT_EQ(Form1->Memo1->Lines()->Count(), 1);
    EXPECT_EQ(Form1->Memo1->Lines()->Strings(0), "測試");
}

TEST_F(Desktop, TheListingCannotBeUndoneButTheUsersOwnTypingCan)
{
    QWidget* memo = Form1->Memo1->Handle();
    memo->setFocus();
    QTest::keyClicks(memo, "ab");
    Form1->Button5->Click();
    auto* document = memo->findChild<QTextDocument*>();
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_EQ(Form1->Memo1->Lines()->Count(), 257);
    EXPECT_EQ(Form1->Memo1->Lines()->Strings(0), "ab");
    // The list, which showed its end, still does.
    const QScrollBar* bar = static_cast<QPlainTextEdit*>(memo)->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClicks(memo, "c");
    EXPECT_TRUE(document->isUndoAvailable());
}

}  // namespace
