// The five clicks on the real form, offscreen: each handler's own work, the repaints it asks
// for or causes, and for the listing its 256 lines. The message box is recorded, not shown.
#include "Bench.h"
#include "Paired.h"
#include "PictureReader.h"
#include "Unit1.h"
#include "seams/TMessageRecorder.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// The state a click starts from: the stored picture, at 8 bits when asked, and an empty list.
void Reset(bool at8Bits)
{
    TBitmap picture = StoredPicture();
    if (at8Bits)
        picture.SetPixelFormat(pf8bit);
    Form1->Image1->Picture()->Assign(std::move(picture));
    static_cast<QPlainTextEdit*>(Form1->Memo1->Handle())->clear();
    QApplication::processEvents();
}

void Click(benchmark::State& state, TButton* TForm1::*button, bool from8Bits)
{
    TMessageRecorder messages;
    for (auto _ : state) {
        state.PauseTiming();
        Reset(from8Bits);
        messages.Clear();
        state.ResumeTiming();
        (Form1->*button)->Click();
        QApplication::processEvents();  // the repaint the change of picture asked for
    }
    Reset(false);
}

void BM_Click1_Probe24_From8(benchmark::State& state) { Click(state, &TForm1::Button1, true); }
void BM_Click2_Fill24(benchmark::State& state) { Click(state, &TForm1::Button2, false); }
void BM_Click3_Fill8(benchmark::State& state) { Click(state, &TForm1::Button3, false); }
void BM_Click4_Probe8(benchmark::State& state) { Click(state, &TForm1::Button4, false); }
void BM_Click5_Listing(benchmark::State& state) { Click(state, &TForm1::Button5, false); }
BENCHMARK(BM_Click1_Probe24_From8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Click2_Fill24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Click3_Fill8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Click4_Probe8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Click5_Listing)->Unit(benchmark::kMillisecond);

}  // namespace

// The fill click at 8 bits and the listing click on a photograph, per pixel, against the same
// clicks on the stored portrait, per pixel: each job puts its picture in the image and clicks
// once (not timed), then puts it in again and times the click and its repaint. The click not
// timed leaves what a click leaves behind (the inspector's record of its conversion) at this
// picture's size, so that the timed one pays for giving up its own kind, not the other job's.
namespace {

TJob PhotoClick(const TBitmap& picture, TButton* TForm1::*button)
{
    return [&picture, button] {
        TMessageRecorder messages;
        const auto put = [&picture] {
            Form1->Image1->Picture()->Assign(TBitmap(picture));
            static_cast<QPlainTextEdit*>(Form1->Memo1->Handle())->clear();
            QApplication::processEvents();
        };
        put();
        (Form1->*button)->Click();
        QApplication::processEvents();
        put();
        const auto start = std::chrono::steady_clock::now();
        (Form1->*button)->Click();
        QApplication::processEvents();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return seconds / (static_cast<double>(picture.Width()) * picture.Height());
    };
}

}  // namespace

std::vector<TPairedTarget> PhotoClickTargets(const std::string& photo, int pairs)
{
    static const TBitmap picture = ReadPicture(photo);
    const std::string size = std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
    std::vector<TPairedTarget> targets;
    targets.push_back({"fill at 8 click, per pixel: photograph " + size + " / stored",
                       PhotoClick(picture, &TForm1::Button3), PhotoClick(StoredPicture(), &TForm1::Button3), pairs,
                       TStatistic::Median, true, 1.5});
    targets.push_back({"listing click, per pixel: photograph " + size + " / stored",
                       PhotoClick(picture, &TForm1::Button5), PhotoClick(StoredPicture(), &TForm1::Button5), pairs,
                       TStatistic::Median, true, 1.5});
    return targets;
}
