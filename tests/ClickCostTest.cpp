// What each click cost, counted by the platform: the tooltip of the button that ran.
#include "ClickCost.h"

#include "Dialogs.h"
#include "FormFixture.h"
#include "seams/TManualClock.h"

#include <QTimer>
#include <QWidget>

#include <string_view>
#include <thread>

namespace {

// One row of the table. The clicks in `before` only choose the starting format; their own calls
// must not appear in `calls`, which holds the pixels set, the scan lines taken, the changes from
// 24 to 8 bits and those from 8 to 24, in that order.
struct CostRoad {
    const char* name;
    std::vector<TButton * TForm1::*> before;  // clicks that set the picture up
    TButton* TForm1::*button;
    TBitmapCalls calls;
    const char* lines;  // the tooltip's cost lines but the time
};

// GoogleTest finds this by argument lookup and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const CostRoad& road, std::ostream* out) { *out << road.name; }

class ClickCost : public FormTest, public testing::WithParamInterface<CostRoad> {};

// 257 x 306 pixels: the fills set every row but the bottom one, 257 x 305 = 78,385 pixels; the
// probes and the listing take the scan lines of those 305 rows, the listing twice.
const CostRoad kCostRoads[] = {
    {"probe24",
     {},
     &TForm1::Button1,
     {0, 305, 0, 0},
     "上次執行：畫布設點（SetPixel）0 次，掃描線（ScanLine）305 次\n格式轉換：無"},
    {"probe24From8",
     {&TForm1::Button4},
     &TForm1::Button1,
     {0, 305, 0, 1},
     "上次執行：畫布設點（SetPixel）0 次，掃描線（ScanLine）305 次\n格式轉換：8→24 1 次"},
    {"fill24",
     {},
     &TForm1::Button2,
     {78385, 0, 0, 0},
     "上次執行：畫布設點（SetPixel）78,385 次，掃描線（ScanLine）0 次\n格式轉換：無"},
    {"fill24From8",
     {&TForm1::Button3},
     &TForm1::Button2,
     {78385, 0, 0, 1},
     "上次執行：畫布設點（SetPixel）78,385 次，掃描線（ScanLine）0 次\n格式轉換：8→24 1 次"},
    {"fill8",
     {},
     &TForm1::Button3,
     {78385, 0, 1, 0},
     "上次執行：畫布設點（SetPixel）78,385 次，掃描線（ScanLine）0 次\n格式轉換：24→8 1 次"},
    {"fill8Again",
     {&TForm1::Button3},
     &TForm1::Button3,
     {78385, 0, 0, 0},
     "上次執行：畫布設點（SetPixel）78,385 次，掃描線（ScanLine）0 次\n格式轉換：無"},
    {"probe8",
     {},
     &TForm1::Button4,
     {0, 305, 1, 0},
     "上次執行：畫布設點（SetPixel）0 次，掃描線（ScanLine）305 次\n格式轉換：24→8 1 次"},
    {"listing",
     {},
     &TForm1::Button5,
     {0, 610, 1, 1},
     "上次執行：畫布設點（SetPixel）0 次，掃描線（ScanLine）610 次\n格式轉換：24→8 1 次，8→24 1 次"},
    {"listingFrom8",
     {&TForm1::Button4},
     &TForm1::Button5,
     {0, 610, 0, 1},
     "上次執行：畫布設點（SetPixel）0 次，掃描線（ScanLine）610 次\n格式轉換：8→24 1 次"},
};

// Whether `text` is a duration as the tooltip writes one: "12 µs", "1.25 ms", "12.5 ms", "125 ms"
// or "1.25 s". (std::regex would do, but GCC 12's draws maybe-uninitialized warnings under ASan.)
bool IsDuration(std::string_view text)
{
    // In a form, '#' stands for one or more digits and 'd' for exactly one.
    auto matches = [](std::string_view form, std::string_view text) {
        // `at` is how much of the text the form has used up so far. With "12.5 ms" and "#.d ms",
        // '#' takes "12", the dot matches itself, 'd' takes "5", and the rest is compared as it
        // stands.
        std::size_t at = 0;
        for (const char c : form) {
            const std::size_t start = at;
            if (c == '#' || c == 'd') {
                // '#' takes every digit in the run, while 'd' stops after one, because `at` has
                // then left `start`.
                while (at < text.size() && text[at] >= '0' && text[at] <= '9' && (c == '#' || at == start))
                    ++at;
                // A place for digits that found none fails the form, so neither ".5 ms" nor an
                // empty text passes.
                if (at == start)
                    return false;
            } else if (at < text.size() && text[at] == c) {
                // The comparison goes byte by byte, so a character of several bytes, such as the
                // micro sign, simply takes several turns of the loop.
                ++at;
            } else {
                return false;
            }
        }
        // Text left over is a mismatch: "1.255 ms" uses up "#.dd" and then meets a digit where the
        // space should be, and "12 msx" fails here.
        return at == text.size();
    };
    for (const std::string_view form : {"# µs", "#.dd ms", "#.d ms", "# ms", "#.dd s"})
        if (matches(form, text))
            return true;
    return false;
}

TEST_P(ClickCost, TheButtonsTooltipGivesItsSentenceAndWhatItsLastRunCost)
{
    const CostRoad& road = GetParam();
    // The table holds pointers to members that are themselves TButton pointers, so `->*` gives the
    // pointer and the outer star the button.
    TButton& button = *(Form1->*road.button);
    const std::string hint = button.Hint();
    ASSERT_FALSE(hint.empty());
    EXPECT_EQ(button.Handle()->toolTip().toStdString(), hint);  // nothing before its first run
    EXPECT_FALSE(LastCost(button));
    // In "fill8Again" the set-up click is on the button under test itself. Its first run converts
    // 24 to 8 bits and its second does not, so the expected zero shows that a new run replaces the
    // old cost rather than adding to it.
    for (TButton* TForm1::*setUp : road.before)
        (Form1->*setUp)->Click();
    button.Click();
    ASSERT_TRUE(LastCost(button));
    EXPECT_EQ(LastCost(button)->calls, road.calls);
    const std::string tip = button.Handle()->toolTip().toStdString();
    const std::string expected = hint + "\n" + road.lines + "\n耗時：";
    // The time differs from run to run, so only the part up to its label is compared exactly; what
    // follows is checked for its form alone.
    EXPECT_EQ(tip.substr(0, expected.size()), expected);
    // substr throws when its start lies past the end, so the start is held to the tooltip's
    // length. A tooltip that is too short then leaves an empty tail, which IsDuration refuses.
    EXPECT_TRUE(IsDuration(tip.substr(std::min(expected.size(), tip.size())))) << tip;
}

// These names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Roads, ClickCost, testing::ValuesIn(kCostRoads),
                         [](const auto& info) { return info.param.name; });

using Cost = FormTest;

TEST_F(Cost, EachButtonSaysInOneSentenceWhatItDoes)
{
    const std::pair<TButton * TForm1::*, const char*> hints[] = {
        {&TForm1::Button1, "把圖片轉為 24 位元，以掃描線取得每一列的位址，並顯示左上角像素 (0,0) 的紅、綠、藍值。"},
        {&TForm1::Button2, "以畫布逐點寫入，把圖片最底一列以外的每個像素塗成顏色格的前景色，然後把圖片轉為 24 位元。"},
        {&TForm1::Button3,
         "以畫布逐點寫入，把圖片最底一列以外的每個像素塗成顏色格的前景色，然後把圖片轉為 8 位元的半色調調色盤。"},
        {&TForm1::Button4, "把圖片轉為 8 位元，以掃描線取得每一列的位址，並顯示左上角像素 (0,0) 的調色盤索引。"},
        {&TForm1::Button5,
         "以掃描線把索引 r 寫進第 r 列（r 為 0 到 255），轉回 24 位元，再把每一列得到的顏色列在清單中。"},
    };
    for (auto [button, hint] : hints) {
        EXPECT_EQ((Form1->*button)->Hint(), hint);
        EXPECT_EQ((Form1->*button)->Handle()->toolTip().toStdString(), hint);
    }
}

TEST_F(Cost, EachButtonKeepsItsOwnLastRunAndAFailedRunIsCountedAsFarAsItWent)
{
    // The order matters: the picture is still at 24 bits for Button2, so its run converts nothing,
    // and Button4 then makes the one change to 8 bits. Button2's figures are read after Button4
    // has run and must be unchanged.
    Form1->Button2->Click();
    Form1->Button4->Click();
    EXPECT_EQ(LastCost(*Form1->Button2)->calls, (TBitmapCalls{78385, 0, 0, 0}));
    EXPECT_EQ(LastCost(*Form1->Button4)->calls, (TBitmapCalls{0, 305, 1, 0}));
    EXPECT_FALSE(LastCost(*Form1->Button1));

    // Row 306 is one past the last. The call that throws is counted too, which gives two scan
    // lines, and the exception's text ends up as the latest message while Click returns normally.
    Form1->Button1->OnClick = [](TObject*) {
        Form1->Image1->Picture()->Bitmap()->ScanLine(0);
        Form1->Image1->Picture()->Bitmap()->ScanLine(306);  // throws
    };
    Form1->Button1->Click();
    EXPECT_EQ(LastCost(*Form1->Button1)->calls, (TBitmapCalls{0, 2, 0, 0}));
    EXPECT_EQ(Messages().back(), "Scan line 306 is outside the picture's rows 0 to 305");
}

// The real box, open for a second of the meters' clock before it is closed: its wait is the
// user's, not the handler's, whose own 3 ms before it stay.
TEST(CostMeter, LeavesOutTheTimeAMessageBoxWaitsForTheUser)
{
    LeaveMessageWaitsOut();
    TManualClock clock;
    // A zero timer waits for an event loop, and the first one to run is the box's own inside
    // ShowMessage. The second therefore passes while the box is open, and closing it lets
    // ShowMessage return.
    QTimer::singleShot(0, [&clock] {
        clock.Advance(std::chrono::seconds(1));
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    const TCostMeter meter;
    clock.Advance(std::chrono::milliseconds(3));
    ShowMessage("等一下");
    // The clock has moved 1,003 ms since the meter started; taking off the box's 1,000 leaves
    // exactly 3.
    EXPECT_EQ(meter.Stop().time, std::chrono::milliseconds(3));
    EXPECT_LT(meter.Stop().time, std::chrono::milliseconds(500));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(CostMeter, CountsTheCallsOfItsOwnThreadOnly)
{
    TBitmap picture(4, 3);
    const TCostMeter meter;
    picture.Canvas().SetPixel(0, 0, clRed);
    picture.Canvas().SetPixel(9, 9, clRed);  // outside the picture: still a call
    // Joined before the meter stops, so these calls have certainly happened by then. Were they
    // counted, the result would be 3, 2, 2, 1 instead of 2, 1, 1, 1.
    std::thread([] {
        TBitmap other(2, 2);
        other.Canvas().SetPixel(0, 0, clRed);
        other.ScanLine(1);
        other.SetPixelFormat(pf8bit);
    }).join();
    // A scan line taken through a const bitmap counts like any other.
    std::as_const(picture).ScanLine(2);
    picture.SetPixelFormat(pf24bit);  // the format it has: no change
    picture.SetPixelFormat(pf8bit);
    picture.SetPixelFormat(pf24bit);
    EXPECT_EQ(meter.Stop().calls, (TBitmapCalls{2, 1, 1, 1}));
}

TEST(CostText, GivesCountsInGroupsOfThreeAndEachTimeInTheUnitThatFits)
{
    const std::pair<std::uint64_t, const char*> counts[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {78385, "78,385"}, {1234567, "1,234,567"}};
    for (auto [n, text] : counts)
        EXPECT_EQ(GroupDigits(n), text);
    using std::chrono::nanoseconds;
    // The unit is chosen after rounding: 999,400 ns rounds to 999 µs and stays, while 999,600 ns
    // would round to 1000 µs and so moves up to 1.00 ms. From there on three digits are kept, as
    // in 2.10, 15.3 and 153.
    const std::pair<std::int64_t, const char*> times[] = {{0, "0 µs"},
                                                          {412'300, "412 µs"},
                                                          {999'400, "999 µs"},
                                                          {999'600, "1.00 ms"},
                                                          {2'104'000, "2.10 ms"},
                                                          {15'320'000, "15.3 ms"},
                                                          {153'000'000, "153 ms"},
                                                          {1'530'000'000, "1.53 s"}};
    for (auto [ns, text] : times)
        EXPECT_EQ(DescribeDuration(nanoseconds(ns)), text);
    EXPECT_EQ(DescribeCost({{78385, 0, 0, 0}, nanoseconds(412'300)}),
              "上次執行：畫布設點（SetPixel）78,385 次，掃描線（ScanLine）0 次\n格式轉換：無\n耗時：412 µs");
    // Both directions appear in one line, 24 to 8 first, and each carries its own count.
    EXPECT_EQ(
        DescribeCost({{0, 610, 2, 1}, nanoseconds(2'104'000)}),
        "上次執行：畫布設點（SetPixel）0 次，掃描線（ScanLine）610 次\n格式轉換：24→8 2 次，8→24 1 次\n耗時：2.10 ms");
}

}  // namespace
