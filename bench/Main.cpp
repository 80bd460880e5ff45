// pixel_bench: the pixel paths, their peers, the five clicks, the start-up and the peak memory,
// then the ratios the performance targets name. Run from the build: bench/pixel_bench.
// --smoke (for CI): each figure once, only to see that everything runs; no figure means anything.
#include "Bench.h"
#include "TApplication.h"
#include "Resources.h"
#include "BmpReader.h"
#include "Unit1.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

extern char** environ;

const TBitmap& StoredPicture()
{
    static const TBitmap picture = ReadBmp(FindResource("portrait.bmp"));
    return picture;
}

long FartherPixels(const std::vector<std::uint8_t>& indexes)
{
    auto distance = [](const TPaletteEntry& e, const std::uint8_t* p) {
        const int dr = e.peRed - p[2], dg = e.peGreen - p[1], db = e.peBlue - p[0];
        return dr * dr + dg * dg + db * db;
    };
    const TBitmap& picture = StoredPicture();
    long farther = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
            const std::uint8_t nearest = NearestPaletteIndex(kHalftonePalette, p[2], p[1], p[0]);
            const std::uint8_t given = indexes[static_cast<std::size_t>(y) * picture.Width() + x];
            farther += distance(kHalftonePalette[given], p) > distance(kHalftonePalette[nearest], p);
        }
    return farther;
}

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps each benchmark's real time per iteration, in seconds, and its counters.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
                for (const auto& [name, counter] : run.counters)
                    counters[run.benchmark_name() + "/" + name] = counter.value;
            }
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> counters;
};

// The first change to 8 bits in this process, before anything has read the tables, against
// the median of the next ones.
std::pair<double, double> FirstAndLaterConversion()
{
    auto convert = [] {
        TBitmap bitmap = StoredPicture();
        const Clock::time_point start = Clock::now();
        bitmap.SetPixelFormat(pf8bit);
        return Since(start);
    };
    const double first = convert();
    std::vector<double> later;
    for (int i = 0; i < 51; ++i)
        later.push_back(convert());
    return {first, Median(later)};
}

struct ProbeRun {
    double secondsToPaint = 0;
    long peakKilobytes = 0;
};

// Starts startup_probe `mode` and times it from the start to its "painted" line.
ProbeRun RunProbe(const std::string& probe, const char* mode)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode), nullptr};
    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    const int failed = posix_spawn(&child, probe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    ProbeRun result;
    if (failed == 0) {
        std::string said;
        char c;
        while (said.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
            said += c;
        const double seconds = Since(start);
        while (read(out[0], &c, 1) == 1)
            said += c;
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.rfind("painted\n", 0) == 0) {
            result.secondsToPaint = seconds;
            result.peakKilobytes = std::atol(said.c_str() + 8);
        }
    }
    close(out[0]);
    return result;
}

struct Startup {
    double bareSeconds = 0, formSeconds = 0;
    long barePeakKilobytes = 0, formPeakKilobytes = 0;
};

Startup MeasureStartup(int runs)
{
    const std::string probe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "startup_probe").string();
    std::vector<double> bare, form;
    Startup s;
    for (int i = 0; i < runs; ++i) {
        const ProbeRun b = RunProbe(probe, "bare");
        const ProbeRun f = RunProbe(probe, "form");
        if (b.secondsToPaint == 0 || f.secondsToPaint == 0)
            return {};
        bare.push_back(b.secondsToPaint);
        form.push_back(f.secondsToPaint);
        s.barePeakKilobytes = std::max(s.barePeakKilobytes, b.peakKilobytes);
        s.formPeakKilobytes = std::max(s.formPeakKilobytes, f.peakKilobytes);
    }
    s.bareSeconds = Median(bare);
    s.formSeconds = Median(form);
    return s;
}

class Summary {
public:
    explicit Summary(const Recorder& recorder) : recorder_(recorder) {}

    double Seconds(const std::string& name) const
    {
        const auto it = recorder_.seconds.find(name);
        return it == recorder_.seconds.end() ? 0 : it->second;
    }

    void Figure(const char* what, double seconds) const
    {
        if (seconds > 0)
            std::printf("  %-58s %12.2f us\n", what, seconds * 1e6);
        else
            std::printf("  %-58s %12s\n", what, "not run");
    }

    // A ratio and whether it meets its target: at most `limit` when `atMost`, else at least.
    void Ratio(const char* what, double numerator, double denominator, bool atMost, double limit) const
    {
        if (numerator <= 0 || denominator <= 0) {
            std::printf("  %-58s %12s\n", what, "not run");
            return;
        }
        const double ratio = numerator / denominator;
        const bool met = atMost ? ratio <= limit : ratio >= limit;
        std::printf("  %-58s %10.2f x   target %s %g: %s\n", what, ratio, atMost ? "<=" : ">=", limit,
                    met ? "met" : "NOT met");
    }

private:
    const Recorder& recorder_;
};

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            break;
        }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const auto [firstConversion, laterConversion] = FirstAndLaterConversion();

    Application->Initialize();
    auto form = std::make_unique<TForm1>(Application);
    Form1 = form.get();
    Form1->Show();
    QApplication::processEvents();
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    Form1 = nullptr;
    form.reset();
    Application->Finalize();

    const Startup startup = MeasureStartup(smoke ? 1 : 7);

    const Summary s(recorder);
    const double memcpy = s.Seconds("BM_MemcpyFloor");
    const double to8 = s.Seconds("BM_To8_Table");
    const double fill24 = s.Seconds("BM_Fill24_Canvas");
    std::printf("\nFigures of this run (real time per operation)\n");
    s.Figure("memcpy of the picture's 236,232 bytes (the floor)", memcpy);
    s.Figure("exact 24 -> 8, tables (SetPixelFormat)", to8);
    s.Figure("exact 24 -> 8, the first in the process", firstConversion);
    s.Figure("exact 24 -> 8, median of the 51 after it", laterConversion);
    s.Figure("exact 24 -> 8, exhaustive search per pixel (naive)", s.Seconds("BM_To8_NaiveExact"));
    s.Figure("Qt convertToFormat(Format_Indexed8, halftone table)", s.Seconds("BM_To8_QtConvertToFormat"));
    s.Figure("8 -> 24 (SetPixelFormat)", s.Seconds("BM_To24_Palette"));
    s.Figure("fill at 24 bits, TCanvas::SetPixel, 78,385 calls", fill24);
    s.Figure("fill at 8 bits, TCanvas::SetPixel, 78,385 calls", s.Seconds("BM_Fill8_Canvas"));
    s.Figure("fill at 24 bits, out-of-line plain stores", s.Seconds("BM_Fill24_PlainStores"));
    s.Figure("fill at 24 bits, Qt QImage::setPixel", s.Seconds("BM_Fill24_QtSetPixel"));
    s.Figure("click 1: probe at 24 bits, from 8 bits", s.Seconds("BM_Click1_Probe24_From8"));
    s.Figure("click 2: fill, then 24 bits", s.Seconds("BM_Click2_Fill24"));
    s.Figure("click 3: fill, then 8 bits", s.Seconds("BM_Click3_Fill8"));
    s.Figure("click 4: probe at 8 bits, from 24 bits", s.Seconds("BM_Click4_Probe8"));
    s.Figure("click 5: stripes and the 256-line listing", s.Seconds("BM_Click5_Listing"));
    s.Figure("start to first painted window, bare Qt window (median)", startup.bareSeconds);
    s.Figure("start to first painted window, the program (median)", startup.formSeconds);
    std::printf("  %-58s %9ld KB\n", "peak memory, bare Qt window", startup.barePeakKilobytes);
    std::printf("  %-58s %9ld KB\n", "peak memory, the program after its five clicks", startup.formPeakKilobytes);
    const auto farther = [&](const char* name) {
        const auto it = recorder.counters.find(std::string(name) + "/farther_px");
        return it == recorder.counters.end() ? -1.0 : it->second;
    };
    std::printf("  %-58s %9.0f\n", "pixels given a farther colour: tables", farther("BM_To8_Table"));
    std::printf("  %-58s %9.0f\n", "pixels given a farther colour: Qt", farther("BM_To8_QtConvertToFormat"));

    std::printf("\nTargets\n");
    s.Ratio("exact 24 -> 8 / memcpy", to8, memcpy, true, 25);
    s.Ratio("Qt's conversion / exact 24 -> 8", s.Seconds("BM_To8_QtConvertToFormat"), to8, false, 100);
    s.Ratio("first conversion / a later one", firstConversion, laterConversion, true, 2);
    s.Ratio("8 -> 24 / memcpy", s.Seconds("BM_To24_Palette"), memcpy, true, 5);
    s.Ratio("fill at 24 / plain stores", fill24, s.Seconds("BM_Fill24_PlainStores"), true, 1.2);
    s.Ratio("Qt setPixel fill / fill at 24", s.Seconds("BM_Fill24_QtSetPixel"), fill24, false, 5);
    s.Ratio("fill at 8 / fill at 24", s.Seconds("BM_Fill8_Canvas"), fill24, true, 1.2);
    for (const char* click : {"BM_Click1_Probe24_From8", "BM_Click2_Fill24", "BM_Click3_Fill8", "BM_Click4_Probe8",
                              "BM_Click5_Listing"})
        s.Ratio((std::string(click + 3) + " / one frame (16 ms)").c_str(), s.Seconds(click), 0.016, true, 1);
    if (startup.formPeakKilobytes > 0)
        std::printf("  %-58s %9.1f MB   target <= 10 MB: %s\n", "peak memory, program - bare Qt window",
                    (startup.formPeakKilobytes - startup.barePeakKilobytes) / 1024.0,
                    startup.formPeakKilobytes - startup.barePeakKilobytes <= 10 * 1024 ? "met" : "NOT met");
    else
        std::printf("  start-up probes did not run\n");
    std::printf("  wrong pixels (tables, against the exhaustive search): %.0f, target 0\n", farther("BM_To8_Table"));

    // Only a wrong pixel or a probe that did not run fails the run; no figure does.
    return farther("BM_To8_Table") == 0 && startup.formPeakKilobytes > 0 ? 0 : 1;
}
