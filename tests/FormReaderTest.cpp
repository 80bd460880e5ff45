/*
 * Builds a small form from description texts and checks the result: fields bound to controls,
 * handlers run by clicks, Tab order, position on the screen, and the error a malformed text gives.
 * Text() puts the lines a test supplies into a fixed frame of one form and two controls. TTestForm
 * publishes its names and reads that text in its constructor, so a bad description throws before
 * there is a form to use. The malformed cases sit in one table and run through one parameterised
 * test, which checks the error's words and its line.
 */
#include "Dialogs.h"
#include "Exceptions.h"
#include "Expect.h"
#include "TApplication.h"
#include "TButton.h"
#include "TColorGrid.h"
#include "TForm.h"
#include "TImage.h"
#include "TMemo.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A small form of its own, read from texts the tests write.
class TTestForm : public TForm {
public:
    // Both fields stay null until the reader finds an object of the published name; missingField
    // expects a description without one to be refused.
    TButton* Go = nullptr;
    TMemo* Notes = nullptr;
    int clicks = 0;
    void GoClick(TObject*) { ++clicks; }

    explicit TTestForm(std::string_view text) : TForm(Application)
    {
        // Publishing has to come before the reading, which resolves the text's object and handler
        // names against what is published by then.
        Publish("Go", Go);
        Publish("Notes", Notes);
        Publish("GoClick", &TTestForm::GoClick);
        // The second argument is the source name that error messages begin with, as in
        // "Test.window:2:".
        ReadDescriptionText(text, "Test.window");
    }
    // Matches the class Text() writes on the first line; wrongFormClass expects another one to be
    // refused.
    const char* ClassName() const override { return "TTestForm"; }
};

// Builds a description from the lines of the form's top and its two controls' bodies.
std::string Text(const std::string& form, const std::string& go, const std::string& notes,
                 const std::string& extra = "")
{
    return "object Test: TTestForm\n" + form + "  object Go: TButton\n" + go + "  end\n" + "  object Notes: TMemo\n" +
           notes + "  end\n" + extra + "end\n";
}

TEST(FormReader, BindsFieldsAndHandlersByName)
{
    TTestForm form(Text("  Caption = 'a'#39'b'\n  Width = 300\n  Height = 200\n",
                        "    Caption = '走'\n    OnClick = GoClick\n    TabOrder = 1\n", "    TabOrder = 0\n"));
    // These two assert, since a null field would be dereferenced further down.
    ASSERT_NE(form.Go, nullptr);
    ASSERT_NE(form.Notes, nullptr);
    EXPECT_EQ(form.Caption(), "a'b");
    // The client width is 8 less than the described Width: 300 - 8 = 292.
    EXPECT_EQ(form.ClientWidth(), 292);
    EXPECT_EQ(form.Go->Caption(), "走");
    form.Go->Click();
    form.Go->Click();
    EXPECT_EQ(form.clicks, 2);
    // Tab order 0 comes before 1, whatever the creation order.
    QWidget* next = form.Notes->Handle()->nextInFocusChain();
    // Qt's focus chain also links widgets that Tab passes over, so the walk goes on to the first
    // one that accepts Tab.
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, form.Go->Handle());
}

TEST(FormReader, AMemoThatWantsTabsTypesThemAndCtrlTabStillLeavesIt)
{
    TTestForm form(Text("", "    TabOrder = 0\n", "    WantTabs = True\n    TabOrder = 1\n"));
    ASSERT_TRUE(form.Notes->WantTabs());
    form.Show();
    // Keyboard focus belongs to the active window, so without this the focus checks below could
    // not hold.
    QApplication::setActiveWindow(form.Handle());
    QWidget* notes = form.Notes->Handle();
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Tab);
    QTest::keyClicks(notes, "x");
    EXPECT_TRUE(notes->hasFocus());
    ASSERT_EQ(form.Notes->Lines()->Count(), 1);
    EXPECT_EQ(form.Notes->Lines()->Strings(0), "\tx");
    // Go is the only other Tab stop, so forward with Ctrl+Tab and backward with Shift+Tab must
    // both land on it. Qt reports Shift+Tab as Key_Backtab.
    for (auto [key, modifiers] : {std::pair{Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}}) {
        // The previous round left the focus on Go.
        notes->setFocus();
        QTest::keyClick(notes, key, modifiers);
        EXPECT_EQ(QApplication::focusWidget(), form.Go->Handle()) << QTest::toString(key);
    }
    // Set back off, Tab moves the focus again.
    form.Notes->SetWantTabs(false);
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.Go->Handle());
    // The text is unchanged, so this Tab moved the focus without also being typed.
    EXPECT_EQ(form.Notes->Lines()->Strings(0), "\tx");
}

// Qt's offscreen screen is 800 x 800. A form designed where no screen is opens on the window's
// own screen, moved just inside it.
TEST(FormReader, AFormDesignedOffEveryScreenOpensJustInsideOne)
{
    // Each axis is corrected separately: 5000 lies past the right edge and becomes 800 - 300 =
    // 500, while -3000 lies above the top and becomes 0.
    TTestForm form(Text("  Left = 5000\n  Top = -3000\n  Width = 300\n  Height = 200\n", "", ""));
    form.Show();
    EXPECT_EQ(form.Handle()->pos(), QPoint(800 - 300, 0));
}

// One malformed description. The name also becomes part of the test's name, so it must be unique
// and hold only letters, digits or underscores; line counts from 1, and says is a part of the
// expected message.
struct BadForm {
    const char* name;
    std::string text;
    int line;
    const char* says;
};

class MalformedForm : public testing::TestWithParam<BadForm> {};

TEST_P(MalformedForm, StopsWithTheLineAndShowsNothing)
{
    const BadForm& c = GetParam();
    // The form is built inside the lambda, so the exception leaves its constructor and no finished
    // form remains.
    const auto error = ExpectThrowSaying<EParserError>([&] { TTestForm form(c.text); }, c.says);
    if (error) {
        EXPECT_EQ(error->Line(), c.line) << error->what();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(std::string(error->what()).rfind("Test.window:" + std::to_string(c.line) + ":", 0), 0u)
            << error->what();
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << "a half-built window is showing";
}

const BadForm kBadForms[] = {
    {"syntax", Text("  Caption 'x'\n", "", ""), 2, "'='"},
    {"wrongFormClass", "object Test: TForm9\nend\n", 1, "TForm9"},
    {"unknownClass", Text("", "", "", "  object Pic: TPanel\n  end\n"), 6, "no control class 'TPanel'"},
    {"unknownFormProperty", Text("  Colour = clRed\n", "", ""), 2, "no property 'Colour'"},
    {"unknownControlProperty", Text("", "    Checked = True\n", ""), 3, "TButton has no property 'Checked'"},
    {"imageHasNoTabOrder", Text("", "", "", "  object Pic: TImage\n    TabOrder = 1\n  end\n"), 7, "TabOrder"},
    {"unknownHandler", Text("", "    OnClick = StopClick\n", ""), 3, "no handler named 'StopClick'"},
    {"badEnum", Text("", "", "    ScrollBars = ssDiagonal\n"), 5, "'ssDiagonal' is not one of ssNone, ssVertical"},
    {"numberForName", Text("", "", "    ScrollBars = 2\n"), 5, "expected one of ssNone, ssVertical"},
    {"horizontalBars", Text("", "", "    ScrollBars = ssBoth\n"), 5, "'ssBoth' is not one of"},
    {"badBoolean", Text("", "", "", "  object Pic: TImage\n    AutoSize = Yes\n  end\n"), 7, "one of False, True"},
    {"backgroundCell", Text("", "", "", "  object G: TColorGrid\n    BackgroundEnabled = True\n  end\n"), 7,
     "'True' is not False"},
    {"threeDCells", Text("", "", "", "  object G: TColorGrid\n    Ctl3D = True\n  end\n"), 7, "'True' is not False"},
    {"otherOrdering", Text("", "", "", "  object G: TColorGrid\n    GridOrdering = go8x2\n  end\n"), 7,
     "TColorGrid has no property 'GridOrdering'"},
    {"pictureNotStretched", Text("", "", "", "  object Pic: TImage\n    Stretch = False\n  end\n"), 7,
     "'False' is not True"},
    {"fontStyle", Text("  Font.Style = [fsBold]\n", "", ""), 2, "expected [] (the plain face, no style)"},
    {"colorAsNumber", Text("  Color = 255\n", "", ""), 2, "a colour's cl name"},
    {"wantTabsNotABoolean", Text("", "", "    WantTabs = 1\n"), 5, "one of False, True"},
    {"stringForNumber", Text("  Width = '300'\n", "", ""), 2, "a number"},
    {"numberOutOfRange", Text("", "", "", "  object G: TColorGrid\n    ForegroundIndex = 16\n  end\n"), 7, "0 to 15"},
    {"unknownColor", Text("  Color = clChartreuse\n", "", ""), 2, "clChartreuse"},
    {"missingResource", Text("", "", "", "  object Pic: TImage\n    Picture.Bitmap = 'nope.bmp'\n  end\n"), 7,
     "No stored resource is named \"nope.bmp\""},
    {"pictureNotABmp", Text("", "", "", "  object Pic: TImage\n    Picture.Bitmap = 'Unit1.window'\n  end\n"), 7, "BM"},
    {"missingField", "object Test: TTestForm\n  object Go: TButton\n  end\nend\n", 1, "'Notes' has no control"},
    {"fieldOfAnotherClass",
     "object Test: TTestForm\n  object Go: TButton\n  end\n  object Notes: TButton\n  end\nend\n", 4,
     "'Notes' is a TButton"},
    {"duplicateName", Text("", "", "", "  object Go: TMemo\n  end\n"), 6, "taken"},
    {"nestedControl", Text("", "    object X: TButton\n    end\n", ""), 3, "holds no controls"},
    {"positiveFontHeight", Text("  Font.Height = 11\n", "", ""), 2, "-1000 to -1"},
    {"otherCharset", Text("  Font.Charset = ANSI_CHARSET\n", "", ""), 2, "DEFAULT_CHARSET"},
};

INSTANTIATE_TEST_SUITE_P(Descriptions, MalformedForm, testing::ValuesIn(kBadForms),
                         [](const auto& info) { return info.param.name; });

}  // namespace
