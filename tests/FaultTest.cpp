// Faults: pixel storage that cannot be had in the middle of a click, and a window description
// that cannot be read at start-up.
#include "Exceptions.h"
#include "FormFixture.h"
#include "PixelHelpers.h"
#include "Resources.h"
#include "seams/TStorageFault.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

namespace {

using ButtonField = TButton* TForm1::*;

const char* const kNo8BitStorage = "Not enough memory for a picture of 306 rows of 260 bytes";
const char* const kNo24BitStorage = "Not enough memory for a picture of 306 rows of 772 bytes";

// What the fill does, written straight into the rows: every row but the bottom one in the grid's
// colour, at 8 bits its nearest palette index.
void Fill(TBitmap& bitmap)
{
    const TColor color = Form1->ColorGrid1->ForegroundColor();
    for (int y = 0; y < bitmap.Height() - 1; ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::uint8_t* row = bitmap.ScanLine(y);
            if (bitmap.PixelFormat() == pf24bit) {
                row[3 * x] = GetBValue(color);
                row[3 * x + 1] = GetGValue(color);
                row[3 * x + 2] = GetRValue(color);
            } else {
                row[x] = NearestPaletteIndex(bitmap.Palette(), GetRValue(color), GetGValue(color), GetBValue(color));
            }
        }
}

// What the listing does before it goes back to 24 bits.
void Stripe(TBitmap& bitmap)
{
    bitmap.SetPixelFormat(pf8bit);
    for (int r = 0; r < std::min(256, bitmap.Height() - 1); ++r)
        std::fill_n(bitmap.ScanLine(r), bitmap.Width() - 1, static_cast<std::uint8_t>(r));
}

struct FaultCase {
    const char* name;
    std::vector<ButtonField> scene;  // clicks before the one that fails
    ButtonField click;
    int request;  // which of the click's storage requests fails
    const char* message;
    // What the click does before the failing request; nothing when it is the click's first step.
    std::function<void(TBitmap&)> doneBefore;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

const FaultCase kFaultCases[] = {
    {"fillThenTo8", {}, &TForm1::Button3, 1, kNo8BitStorage, Fill},
    {"fillThenTo24", {&TForm1::Button4}, &TForm1::Button2, 1, kNo24BitStorage, Fill},
    {"probe24From8", {&TForm1::Button4}, &TForm1::Button1, 1, kNo24BitStorage, {}},
    {"probe8From24", {}, &TForm1::Button4, 1, kNo8BitStorage, {}},
    {"listingTo8", {}, &TForm1::Button5, 1, kNo8BitStorage, {}},
    {"listingBackTo24", {}, &TForm1::Button5, 2, kNo24BitStorage, Stripe},
    {"listingAt8BackTo24", {&TForm1::Button3}, &TForm1::Button5, 1, kNo24BitStorage, Stripe},
};

class ClickFault : public FormTest, public testing::WithParamInterface<FaultCase> {
protected:
    void Click(ButtonField button) { (Form1->*button)->Click(); }

    // A fresh window with the case's scene set, the message boxes so far forgotten.
    void StartScene()
    {
        OpenWindow();
        for (ButtonField button : GetParam().scene)
            Click(button);
        messages_.Clear();
    }

    std::vector<std::string> Lines() const { return LinesOf(*Form1->Memo1); }
};

// The click ends in the message box; the picture is as it was before the operation that failed,
// with what the click did up to there; the next click does what a click without the fault does.
TEST_P(ClickFault, EndsTheClickInAMessageBoxAndTheNextClickWorks)
{
    const FaultCase& c = GetParam();
    StartScene();
    Click(c.click);
    const TBitmap unfaulted = Picture();
    const std::vector<std::string> unfaultedLines = Lines();
    const std::vector<std::string> unfaultedMessages = Messages();

    StartScene();
    TBitmap expected = Picture();
    if (c.doneBefore)
        c.doneBefore(expected);
    {
        TStorageFault fault(c.request);
        Click(c.click);
        ASSERT_TRUE(fault.Fired());
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(Lines(), std::vector<std::string>{});
    EXPECT_EQ(Picture().PixelFormat(), expected.PixelFormat());
    EXPECT_EQ(Picture().Palette(), expected.Palette());
    EXPECT_EQ(StorageOf(Picture()), StorageOf(expected));

    messages_.Clear();
    Click(c.click);
    EXPECT_EQ(Messages(), unfaultedMessages);
    EXPECT_EQ(Lines(), unfaultedLines);
    EXPECT_EQ(Picture().PixelFormat(), unfaulted.PixelFormat());
    EXPECT_EQ(Picture().Palette(), unfaulted.Palette());
    EXPECT_EQ(StorageOf(Picture()), StorageOf(unfaulted));
}

INSTANTIATE_TEST_SUITE_P(Storage, ClickFault, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return info.param.name; });

// A form whose description is whatever text the test gives it.
class TDamagedForm : public TForm {
public:
    static inline std::string text;
    explicit TDamagedForm(TComponent* owner) : TForm(owner) { ReadDescriptionText(text, "Damaged.window"); }
    const char* ClassName() const override { return "TDamagedForm"; }
};

// Start-up through the application object, which a failed start terminates for good: each case
// runs in a process of its own (a death test), which says on standard error what it saw and
// ends with the application's exit code.
//   message=<what the box said>;form=<made or none>;shown=<a window showing or none>;modal=<7>
template <class T> [[noreturn]] void StartUp()
{
    TMessageRecorder messages;
    T* form = nullptr;
    Application->CreateForm(form);
    bool shown = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown = shown || widget->isVisible();
    // Being terminated before the loop runs leaves modal loops, a message box's, working.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    const int modal = loop.exec();
    std::fprintf(stderr, "message=%s;form=%s;shown=%s;modal=%d\n",
                 messages.Messages().size() == 1 ? messages.Messages().front().c_str() : "?",
                 form || Application->MainForm() ? "made" : "none", shown ? "yes" : "none", modal);
    const int code = Application->Terminated() ? Application->ExitCode() : 99;
    Application->Finalize();  // as Run does after a failed start
    std::exit(code);
}

// What a start-up that stopped says: its one message, no form made, nothing on screen; as the
// extended regular expression a death test matches.
std::string Stopped(const std::string& message)
{
    std::string quoted;
    for (const char c : "message=" + message + ";form=none;shown=none;modal=7") {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

class FailedStartUp : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FailedStartUp, ADamagedDescriptionStopsItWithItsLineAndColumn)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"object D: TDamagedForm\n  Caption = 'x\nend\n", "Damaged.window:2:15: the string is not closed on its line"},
        {"object D: TDamagedForm\n  Caption = 'x'\n", "Damaged.window:1:1: object 'D' has no 'end'"},
        {"object D: TDamagedForm\n  object B: TButton\n    OnClick = Nowhere\n  end\nend\n",
         "Damaged.window:3:15: the form publishes no handler named 'Nowhere'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TDamagedForm::text = c.text;
        EXPECT_EXIT(StartUp<TDamagedForm>(), testing::ExitedWithCode(1), Stopped(c.message));
    }
}

TEST_F(FailedStartUp, StorageRefusedForThePictureStopsTheMainWindow)
{
    // The error names the place of the picture in the stored description (an indented line).
    const std::string_view text = FindResourceText("Unit1.window");
    const std::size_t at = text.find("Picture.Bitmap");
    ASSERT_NE(at, std::string_view::npos);
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const auto column = at - text.rfind('\n', at);
    const std::string message =
        "Unit1.window:" + std::to_string(line) + ":" + std::to_string(column) + ": Picture.Bitmap: " + kNo24BitStorage;
    EXPECT_EXIT(
        {
            TStorageFault fault(1);
            StartUp<TForm1>();
        },
        testing::ExitedWithCode(1), Stopped(message));
}

// A platform error in a click once the main window is up goes to the message box alone; before
// any window is up (a start that fails) it goes to standard error too. Run in a process of its
// own, since the main window stays the application's.
TEST(ClickError, WithTheMainWindowUpIsShownInTheBoxAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TMessageRecorder messages;
            Application->CreateForm(Form1);
            Application->MainForm()->Show();
            Form1->Button1->OnClick = [](TObject*) { throw EInvalidGraphicOperation("Scan line 306 is outside"); };
            std::ostringstream said;
            std::streambuf* standardError = std::cerr.rdbuf(said.rdbuf());
            Form1->Button1->Click();
            std::cerr.rdbuf(standardError);
            std::fprintf(stderr, "box=%s;stderr=%s;\n",
                         messages.Messages().empty() ? "" : messages.Messages()[0].c_str(), said.str().c_str());
            Application->Finalize();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "box=Scan line 306 is outside;stderr=;");
}

}  // namespace
