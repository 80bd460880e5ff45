// Faults: pixel storage that cannot be had in the middle of a click, and a window description
// that cannot be read at start-up.
#include "FormFixture.h"
#include "PixelHelpers.h"
#include "platform/base/Resources.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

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
        TearDown();
        SetUp();
        for (ButtonField button : GetParam().scene)
            Click(button);
        messages_.Clear();
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < Form1->Memo1->Lines()->Count(); ++i)
            lines.push_back(Form1->Memo1->Lines()->Strings(i));
        return lines;
    }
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
    explicit TDamagedForm(TComponent* owner) : TForm(owner) { ReadDescriptionText(text, "Damaged.dfm"); }
    const char* ClassName() const override { return "TDamagedForm"; }
};

// Start-up through the application object, with the message box recorded; the application is
// made usable again afterwards for the tests that follow.
class FailedStartUp : public testing::Test {
protected:
    void TearDown() override { Application->ResetTermination(); }

    // The start-up stopped: the message shown, exit code 1, no form made, nothing on screen.
    void ExpectStopped(const std::string& message, const void* reference)
    {
        EXPECT_EQ(messages_.Messages(), std::vector<std::string>{message});
        EXPECT_TRUE(Application->Terminated());
        EXPECT_EQ(Application->ExitCode(), 1);
        EXPECT_EQ(reference, nullptr);
        EXPECT_EQ(Application->MainForm(), nullptr);
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->isVisible()) << "a half-built window is showing";
        // Being terminated before the loop runs leaves modal loops, a message box's, working.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
        EXPECT_EQ(loop.exec(), 7);
    }

    TMessageRecorder messages_;
};

TEST_F(FailedStartUp, ADamagedDescriptionStopsItWithItsLineAndColumn)
{
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"object D: TDamagedForm\n  Caption = 'x\nend\n", "Damaged.dfm:2:15: the string is not closed on its line"},
        {"object D: TDamagedForm\n  Caption = 'x'\n", "Damaged.dfm:1:1: object 'D' has no 'end'"},
        {"object D: TDamagedForm\n  object B: TButton\n    OnClick = Nowhere\n  end\nend\n",
         "Damaged.dfm:3:15: the form publishes no handler named 'Nowhere'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        messages_.Clear();
        TDamagedForm::text = c.text;
        TDamagedForm* form = nullptr;
        Application->CreateForm(form);
        ExpectStopped(c.message, form);
        Application->ResetTermination();
    }
}

TEST_F(FailedStartUp, StorageRefusedForThePictureStopsTheMainWindow)
{
    // The error names the place of the picture in the stored description (an indented line).
    const std::string_view text = FindResourceText("Unit1.dfm");
    const std::size_t at = text.find("Picture.Bitmap");
    ASSERT_NE(at, std::string_view::npos);
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const auto column = at - text.rfind('\n', at);
    TForm1* form = nullptr;
    {
        TStorageFault fault(1);
        Application->CreateForm(form);
    }
    ExpectStopped("Unit1.dfm:" + std::to_string(line) + ":" + std::to_string(column) + ": Picture.Bitmap: " +
                      kNo24BitStorage,
                  form);
}

}  // namespace
