// pixel_bench: the pixel paths at three sizes beside their peers (Qt's, Pillow's, a memcpy, plain
// stores), the five clicks, the start-up and the peak memory, the window on a 24-megapixel
// photograph made at the first run (bench/make_photo.py), then the performance targets.
// Every timed figure is the median of --rounds=N (at least 7) interleaved rounds: each round
// runs every benchmark once, asks Pillow once, times each target's pair of jobs in turn and
// starts each probe (the start-up windows three times each, interleaved).
// Each figure is printed with its spread (min-max), for the record. The targets' verdicts come
// from ratios instead (Paired.h): each round times the target's two jobs A, B, A, B ... and
// gives one ratio of like with like (median with median, best with best); a target is met
// when the interquartile range of those per-round ratios is all on its side, missed when all
// of it is on the other, else it has no verdict. The figures also go to --json=PATH (default:
// pixel_bench.json beside the binary), which bench/chart.py draws. Run from the build:
// bench/pixel_bench.
// --smoke (for CI): one quick round, only to see that everything runs; it fails on a wrong
// pixel or a probe that did not start, never on a time.
#include "Additions.h"
#include "Bench.h"
#include "Paired.h"
#include "PixelConversion.h"
#include "TApplication.h"
#include "TWorkerPool.h"
#include "Unit1.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

std::vector<TPairedTarget> PairedTargets(TPeerProcess& pillow, bool smoke);
std::vector<TPairedTarget> PhotoClickTargets(const std::string& photo, int pairs);

const TBitmap& ScaledPicture(int scale)
{
    static std::map<int, TBitmap> pictures;
    if (scale == 1)
        return StoredPicture();
    auto it = pictures.find(scale);
    if (it == pictures.end()) {
        const TBitmap& stored = StoredPicture();
        const int side = static_cast<int>(std::lround(std::sqrt(scale)));
        TBitmap picture(stored.Width() * side, stored.Height() * side);
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(stored.Width());
        for (int y = 0; y < picture.Height(); ++y)
            for (int tile = 0; tile < side; ++tile)
                std::memcpy(picture.ScanLine(y) + tile * rowBytes, stored.ScanLine(y % stored.Height()), rowBytes);
        it = pictures.emplace(scale, std::move(picture)).first;
    }
    return it->second;
}

long FartherPixels(const TBitmap& picture, const std::vector<std::uint8_t>& indexes)
{
    auto distance = [](const TPaletteEntry& e, const std::uint8_t* p) {
        const int dr = e.peRed - p[2], dg = e.peGreen - p[1], db = e.peBlue - p[0];
        return dr * dr + dg * dg + db * db;
    };
    static std::vector<std::int16_t> nearest(std::size_t{1} << 24, -1);  // by colour, found once
    long farther = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
            std::int16_t& n = nearest[p[2] << 16 | p[1] << 8 | p[0]];
            if (n < 0)
                n = NearestPaletteIndex(kHalftonePalette, p[2], p[1], p[0]);
            const std::uint8_t given = indexes[static_cast<std::size_t>(y) * picture.Width() + x];
            farther += distance(kHalftonePalette[given], p) > distance(kHalftonePalette[n], p);
        }
    return farther;
}

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Each figure's value in every round, in seconds (or kilobytes, or a count).
class Figures {
public:
    void Add(const std::string& name, double value) { values_[name].push_back(value); }
    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    const std::map<std::string, std::vector<double>>& All() const { return values_; }

    double Median(const std::string& name) const
    {
        const auto it = values_.find(name);
        if (it == values_.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double Min(const std::string& name) const { return Extreme(name, true); }
    double Max(const std::string& name) const { return Extreme(name, false); }
    // (max - min) / median.
    double Spread(const std::string& name) const
    {
        const double m = Median(name);
        return m > 0 ? (Max(name) - Min(name)) / m : 0;
    }

private:
    double Extreme(const std::string& name, bool least) const
    {
        const auto it = values_.find(name);
        if (it == values_.end() || it->second.empty())
            return 0;
        return least ? *std::min_element(it->second.begin(), it->second.end())
                     : *std::max_element(it->second.begin(), it->second.end());
    }
    std::map<std::string, std::vector<double>> values_;
};

// Takes each benchmark's real time per iteration and its counters into the figures.
class Recorder : public benchmark::ConsoleReporter {
public:
    explicit Recorder(Figures& figures) : figures_(figures) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                figures_.Add(run.benchmark_name(), run.real_accumulated_time / static_cast<double>(run.iterations));
                for (const auto& [name, counter] : run.counters)
                    counters[run.benchmark_name() + "/" + name] = counter.value;
            }
    }
    std::map<std::string, double> counters;

private:
    Figures& figures_;
};

// Starts `argv[0]` with `argv`, writes `input` to its standard input, and gives what it wrote
// to its standard output and how long it took to write its first line.
struct Child {
    bool ran = false;
    double secondsToFirstLine = 0;
    std::string output;
};

Child RunChild(std::vector<std::string> args, const std::string& input = {})
{
    Child child;
    const Clock::time_point start = Clock::now();
    const TPipedChild process = SpawnPiped(std::move(args));
    if (process.pid <= 0)
        return child;
    if (!input.empty()) {
        // A short write leaves the child a short input, which it says in its output.
        [[maybe_unused]] const ssize_t written = write(process.toChild, input.data(), input.size());
    }
    close(process.toChild);
    char c;
    while (child.output.find('\n') == std::string::npos && read(process.fromChild, &c, 1) == 1)
        child.output += c;
    child.secondsToFirstLine = Since(start);
    char buffer[4096];
    for (ssize_t n; (n = read(process.fromChild, buffer, sizeof buffer)) > 0;)
        child.output.append(buffer, n);
    close(process.fromChild);
    int status = 0;
    waitpid(process.pid, &status, 0);
    child.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return child;
}

// The "key value" lines of a probe's output.
std::map<std::string, double> Values(const std::string& output)
{
    std::map<std::string, double> values;
    std::istringstream lines(output);
    for (std::string key; lines >> key;) {
        if (key == "painted")
            continue;
        double v = 0;
        if (lines >> v)
            values[key] = v;
    }
    return values;
}

std::filesystem::path Here() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

constexpr const char* kOpenTarget = "open a photograph to first paint / a minimal Qt viewer";
constexpr const char* kPhotoMemoryTarget = "peak memory, photograph open / (3x its 24 bits + program at start)";

// The photograph the window is timed on, made once beside the binary by bench/make_photo.py:
// 6000 x 4000 (24 megapixels), or 600 x 400 in a smoke run. Empty when it cannot be made.
std::string MakePhotograph(bool smoke, int& width, int& height)
{
    width = smoke ? 600 : 6000;
    height = smoke ? 400 : 4000;
    const std::filesystem::path photo =
        Here() / ("photograph-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg");
    if (std::filesystem::exists(photo))
        return photo.string();
    const std::string script = (std::filesystem::path(PIXEL_PATHS_SOURCE_DIR) / "bench" / "make_photo.py").string();
    const Child made =
        RunChild({"/usr/bin/python3", script, photo.string(), std::to_string(width), std::to_string(height)});
    std::printf("photograph %s from %s", photo.c_str(), made.output.c_str());
    return made.ran ? photo.string() : std::string();
}

// Starts of each probe, one after the other: the start-up to the first painted window, the peak
// memory and what else it reports. The start-ups vary most from start to start, so a round
// starts each window `starts` times. False when one did not start or paint.
// With a photograph, each start of the form is followed by one of the program opening it and
// one of the minimal viewer; `photoBytes` is its size at 24 bits.
bool ProbeRound(Figures& figures, int starts, const std::string& photo, double photoBytes)
{
    const std::string probe = (Here() / "startup_probe").string();
    bool all = true;
    std::vector<const char*> modes;
    for (int i = 0; i < starts; ++i) {
        modes.insert(modes.end(), {"bare", "qt", "form"});
        if (!photo.empty())
            modes.insert(modes.end(), {"viewer", "open"});
    }
    modes.push_back("first");
    std::vector<double> formStarts, qtStarts, openStarts, viewerStarts, formPeaks, openPeaks;
    for (const char* mode : modes) {
        const std::string m = mode;
        const Child child = m == "open" || m == "viewer" ? RunChild({probe, mode, photo}) : RunChild({probe, mode});
        if (!child.ran || child.output.rfind("painted\n", 0) != 0) {
            std::fprintf(stderr, "startup_probe %s did not start and paint\n", mode);
            all = false;
            continue;
        }
        if (m != "first")
            figures.Add("startup/" + m, child.secondsToFirstLine);
        if (m == "form" || m == "qt")
            (m == "form" ? formStarts : qtStarts).push_back(child.secondsToFirstLine);
        if (m == "open" || m == "viewer")
            (m == "open" ? openStarts : viewerStarts).push_back(child.secondsToFirstLine);
        const std::string probe = "probe/" + m + "/";
        const std::map<std::string, double> values = Values(child.output);
        if ((m == "form" || m == "open") && values.count("painted_peak_kb"))
            (m == "form" ? formPeaks : openPeaks).push_back(values.at("painted_peak_kb"));
        for (const auto& [key, value] : values)
            figures.Add(probe + key, value);
        // The first conversion and a later one come from the same process, one after the other.
        if (m == "first" && values.count("first_us") && values.count("later_paused_us") &&
            values.at("later_paused_us") > 0)
            figures.Add("ratio/first conversion / a later one (same pause before each)",
                        values.at("first_us") / values.at("later_paused_us"));
    }
    if (!formStarts.empty() && !qtStarts.empty())
        figures.Add("ratio/start-up: the program / the same window in plain Qt",
                    Quantile(formStarts, 0.5) / Quantile(qtStarts, 0.5));
    if (!openStarts.empty() && !viewerStarts.empty())
        figures.Add("ratio/" + std::string(kOpenTarget), Quantile(openStarts, 0.5) / Quantile(viewerStarts, 0.5));
    if (!openPeaks.empty() && !formPeaks.empty())
        figures.Add("ratio/" + std::string(kPhotoMemoryTarget),
                    Quantile(openPeaks, 0.5) / (Quantile(formPeaks, 0.5) + 3 * photoBytes / 1024));
    return all;
}

// Pillow's quantize (24 -> 8) and convert (8 -> 24) at each size, best of several warm calls,
// asked of bench/pillow_quantize.py --serve. Nothing when Pillow is not there.
void PillowRound(Figures& figures, TPeerProcess& pillow, bool smoke)
{
    for (int scale : kScales) {
        const int calls = smoke ? 1 : scale == 1 ? 200 : scale == 16 ? 20 : 3;
        for (const char* what : {"quantize", "expand"}) {
            const std::string answer =
                pillow.Ask(std::string(what) + " " + std::to_string(scale) + " " + std::to_string(calls));
            if (answer.empty())
                return;
            figures.Add(std::string("Pillow_") + what + "/" + std::to_string(scale), std::stod(answer));
        }
    }
}

// Each target's pairs of this round, as one ratio of like with like; the times themselves too.
void PairedRound(Figures& figures, const std::vector<TPairedTarget>& targets)
{
    for (const TPairedTarget& target : targets) {
        const TPairTimes times = TimeInPairs(target.pairs, target.numerator, target.denominator, target.alternate);
        const double a = Figure(times.a, target.statistic), b = Figure(times.b, target.statistic);
        if (a > 0 && b > 0)
            figures.Add("ratio/" + target.what, a / b);
        figures.Add("pair/" + target.what + "/numerator", a);
        figures.Add("pair/" + target.what + "/denominator", b);
    }
}

// Processor time the process takes over a second with nothing to do: the conversion workers
// must sleep between jobs.
double IdleCpuSeconds()
{
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double before = cpu();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return cpu() - before;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

class Table {
public:
    explicit Table(const Figures& figures) : f_(figures) {}

    void Time(const std::string& what, const std::string& name) const
    {
        if (!f_.Has(name)) {
            std::printf("  %-62s %12s\n", what.c_str(), "not run");
            return;
        }
        std::printf("  %-62s %12s  (%s - %s, %3.0f %%)\n", what.c_str(), Us(f_.Median(name)).c_str(),
                    Us(f_.Min(name)).c_str(), Us(f_.Max(name)).c_str(), 100 * f_.Spread(name));
    }

    // A target's per-round ratios: their median, interquartile range and verdict.
    void Target(const std::string& what, bool atMost, double limit) const
    {
        const std::string name = "ratio/" + what;
        if (!f_.Has(name)) {
            std::printf("  %-62s %12s\n", what.c_str(), "not run");
            return;
        }
        const std::vector<double>& ratios = f_.All().at(name);
        std::printf("  %-62s %6.2f x  IQR %5.2f - %5.2f   target %s %-4g %s\n", what.c_str(), Quantile(ratios, 0.5),
                    Quantile(ratios, 0.25), Quantile(ratios, 0.75), atMost ? "<=" : ">=", limit,
                    Verdict(ratios, atMost, limit).c_str());
    }

    static std::string Us(double seconds)
    {
        char text[32];
        if (seconds >= 0.01)
            std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
        else
            std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
        return text;
    }

private:
    const Figures& f_;
};

void WriteJson(const std::filesystem::path& path, const Figures& figures, const std::map<std::string, double>& counts,
               const std::string& load, int rounds)
{
    std::ofstream out(path);
    out << "{\n  \"rounds\": " << rounds << ",\n  \"load\": \"" << load << "\",\n  \"figures\": {\n";
    bool first = true;
    for (const auto& [name, values] : figures.All()) {
        out << (first ? "" : ",\n") << "    \"" << name << "\": {\"median\": " << figures.Median(name)
            << ", \"min\": " << figures.Min(name) << ", \"max\": " << figures.Max(name) << ", \"values\": [";
        for (std::size_t i = 0; i < values.size(); ++i)
            out << (i ? ", " : "") << values[i];
        out << "]}";
        first = false;
    }
    out << "\n  },\n  \"counts\": {\n";
    first = true;
    for (const auto& [name, value] : counts) {
        out << (first ? "" : ",\n") << "    \"" << name << "\": " << value;
        first = false;
    }
    out << "\n  }\n}\n";
}

std::optional<std::string> TakeFlag(int& argc, char** argv, const std::string& prefix)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            std::string value = argv[i] + prefix.size();
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            return value;
        }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = TakeFlag(argc, argv, "--smoke").has_value();
    const int rounds = smoke ? 1 : std::max(7, std::atoi(TakeFlag(argc, argv, "--rounds=").value_or("7").c_str()));
    const std::filesystem::path json = TakeFlag(argc, argv, "--json=").value_or((Here() / "pixel_bench.json").string());
    // Short repetitions, many rounds: a figure is a median over the rounds, not one long run.
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.1";
    if (std::none_of(argv + 1, argv + argc,
                     [](const char* a) { return std::strncmp(a, "--benchmark_min_time", 20) == 0; }))
        args.push_back(minTime.data());
    args.push_back(nullptr);
    int benchArgc = static_cast<int>(args.size()) - 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&benchArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data()))
        return 2;

    const std::string loadBefore = LoadAverage();
    Application->Initialize();
    auto form = std::make_unique<TForm1>(Application);
    Form1 = form.get();
    AttachAdditions(*Form1);
    Form1->Show();
    QApplication::processEvents();

    Figures figures;
    Recorder recorder(figures);
    bool probesRan = true;
    const std::filesystem::path script = std::filesystem::path(PIXEL_PATHS_SOURCE_DIR) / "bench" / "pillow_quantize.py";
    TPeerProcess pillow({"/usr/bin/python3", script.string(), "--serve"});
    std::vector<TPairedTarget> targets = PairedTargets(pillow, smoke);
    int photoWidth = 0, photoHeight = 0;
    const std::string photo = MakePhotograph(smoke, photoWidth, photoHeight);
    const double photoBytes = 3.0 * photoWidth * photoHeight;
    if (photo.empty()) {
        std::printf("the photograph targets are not run: no photograph (Pillow and scripts/setup.sh --bench)\n");
    } else {
        for (TPairedTarget& target : PhotoClickTargets(photo, smoke ? 1 : 3))
            targets.push_back(std::move(target));
    }
    for (int round = 0; round < rounds; ++round) {
        std::printf("\nRound %d of %d (load %s)\n", round + 1, rounds, LoadAverage().c_str());
        benchmark::RunSpecifiedBenchmarks(&recorder);
        PillowRound(figures, pillow, smoke);
        PairedRound(figures, targets);
        probesRan = ProbeRound(figures, smoke ? 1 : 3, photo, photoBytes) && probesRan;
    }
    Form1 = nullptr;
    form.reset();
    Application->Finalize();
    const double idleCpu = IdleCpuSeconds();
    const std::string loadAfter = LoadAverage();

    const Table t(figures);
    std::printf("\nFigures: median of %d rounds (min - max, spread); load %s before, %s after\n", rounds,
                loadBefore.c_str(), loadAfter.c_str());
    for (int scale : kScales) {
        const std::string s = "/" + std::to_string(scale);
        const TBitmap& p = ScaledPicture(scale);
        std::printf(" %d x %d = %d pixels (%dx the stored area)\n", p.Width(), p.Height(), p.Width() * p.Height(),
                    scale);
        t.Time("memcpy of the 24-bit picture (the floor)", "BM_MemcpyFloor" + s);
        t.Time("copy of the 24-bit picture (TBitmap's copy)", "BM_Copy24" + s);
        t.Time("exact 24 -> 8 (SetPixelFormat)", "BM_To8_Table" + s);
        if (scale == 1)
            t.Time("exact 24 -> 8, exhaustive search per pixel", "BM_To8_NaiveExact" + s);
        t.Time("Qt convertToFormat(Indexed8, halftone table)", "BM_To8_QtConvertToFormat" + s);
        t.Time("Pillow quantize(halftone palette), best warm call", "Pillow_quantize" + s);
        t.Time("8 -> 24 (SetPixelFormat)", "BM_To24_Palette" + s);
        t.Time("Qt convertToFormat(RGB888) from Indexed8", "BM_To24_QtConvertToFormat" + s);
        t.Time("Pillow convert(\"RGB\") from P, best warm call", "Pillow_expand" + s);
        t.Time("fill at 24 bits, TCanvas::SetPixel per pixel", "BM_Fill24_Canvas" + s);
        t.Time("fill at 8 bits, TCanvas::SetPixel per pixel", "BM_Fill8_Canvas" + s);
        t.Time("fill at 24 bits, out-of-line plain stores", "BM_Fill24_PlainStores" + s);
        t.Time("fill at 24 bits, Qt QImage::setPixel", "BM_Fill24_QtSetPixel" + s);
    }
    std::printf(" the nearest-colour tables of any palette, made at run time\n");
    const char* paletteNames[] = {"halftone", "random 256", "256 greys", "256 in 8 clusters"};
    for (int n = 0; n < 4; ++n) {
        const std::string arg = "/" + std::to_string(n);
        t.Time(std::string("prepare, ") + paletteNames[n] + ", calling thread alone", "BM_Palette_Prepare" + arg);
        t.Time(std::string("prepare, ") + paletteNames[n] + ", on the conversion pool",
               "BM_Palette_PrepareOnPool" + arg + "/real_time");
    }
    for (int scale : {1, 16, 256}) {
        const std::string s = "/" + std::to_string(scale);
        t.Time("24 -> 8 by the halftone tables, " + std::to_string(scale) + "x",
               "BM_Palette_MatchHalftoneTables" + s + "/real_time");
        for (int n = 0; n < 4; ++n)
            t.Time(std::string("24 -> 8 by run-time tables, ") + paletteNames[n] + ", " + std::to_string(scale) + "x",
                   "BM_Palette_Match" + s + "/" + std::to_string(n) + "/real_time");
    }
    std::printf(" the program\n");
    t.Time("click 1: probe at 24 bits, from 8 bits", "BM_Click1_Probe24_From8");
    t.Time("click 2: fill, then 24 bits", "BM_Click2_Fill24");
    t.Time("click 3: fill, then 8 bits", "BM_Click3_Fill8");
    t.Time("click 4: probe at 8 bits, from 24 bits", "BM_Click4_Probe8");
    t.Time("click 5: stripes and the 256-line listing", "BM_Click5_Listing");
    // The probe reports microseconds; the table speaks seconds.
    for (const char* key : {"first_us", "later_paused_us", "later_us"}) {
        const std::string probed = std::string("probe/first/") + key;
        if (figures.Has(probed))
            for (const double v : figures.All().at(probed))
                figures.Add(std::string("first/") + key, v * 1e-6);
    }
    t.Time("exact 24 -> 8, the first in a process (50 ms after the paint)", "first/first_us");
    t.Time("exact 24 -> 8, a later one, also 50 ms after the one before", "first/later_paused_us");
    t.Time("exact 24 -> 8, a later one, back to back", "first/later_us");
    std::printf(" start-ups (three starts of each window per round, interleaved)\n");
    t.Time("start to first painted window: bare Qt window (floor)", "startup/bare");
    t.Time("start to first painted window: the same window in plain Qt", "startup/qt");
    t.Time("start to first painted window: the program", "startup/form");
    t.Time("start to the photograph painted: minimal Qt viewer", "startup/viewer");
    t.Time("start to the photograph painted: the program opening it", "startup/open");
    for (const auto& [what, name] : std::vector<std::pair<const char*, std::string>>{
             {"peak memory, bare Qt window", "probe/bare/peak_kb"},
             {"peak memory, the same window in plain Qt", "probe/qt/peak_kb"},
             {"peak memory, the program at its first paint", "probe/form/painted_peak_kb"},
             {"peak memory, the program after its five clicks", "probe/form/clicked_peak_kb"},
             {"peak memory, minimal Qt viewer with the photograph", "probe/viewer/peak_kb"},
             {"peak memory, the program with the photograph painted", "probe/open/painted_peak_kb"}})
        std::printf("  %-62s %9.0f KB  (%.0f - %.0f)\n", what, figures.Median(name), figures.Min(name),
                    figures.Max(name));
    std::printf("  %-62s %9.2f ms  (median; %.2f - %.2f)\n",
                "processor time of the program idle for 1 s after its clicks", figures.Median("probe/form/idle_cpu_ms"),
                figures.Min("probe/form/idle_cpu_ms"), figures.Max("probe/form/idle_cpu_ms"));
    std::printf("  %-62s %9.2f ms\n", "processor time of this process idle for 1 s after the rounds", idleCpu * 1e3);
    const auto farther = [&](const std::string& name) {
        const auto it = recorder.counters.find(name + "/farther_px");
        return it == recorder.counters.end() ? -1.0 : it->second;
    };
    std::printf(" pixels given a farther colour than the nearest (of the stored picture / 16x / 256x)\n");
    for (const auto& [what, name] : std::vector<std::pair<const char*, std::string>>{
             {"the program's change to 8 bits", "BM_To8_Table"}, {"Qt convertToFormat", "BM_To8_QtConvertToFormat"}})
        std::printf("  %-62s %9.0f / %.0f / %.0f\n", what, farther(name + "/1"), farther(name + "/16"),
                    farther(name + "/256"));

    std::printf("\nTargets: per-round ratios of two jobs timed in turn (A, B, A, B ...), their median and\n"
                "interquartile range over %d rounds; met when the whole IQR meets the target, NOT met when\n"
                "none of it does, else no verdict. The conversion pool has %d workers besides the caller.\n",
                rounds, ConversionPool().Workers());
    for (const TPairedTarget& target : targets)
        t.Target(target.what, target.atMost, target.limit);
    t.Target("first conversion / a later one (same pause before each)", true, 1.5);
    t.Target("start-up: the program / the same window in plain Qt", true, 1.2);
    if (!photo.empty()) {
        std::printf(" the photograph: %s, %d x %d\n", photo.c_str(), photoWidth, photoHeight);
        t.Target(kOpenTarget, true, 1.3);
        t.Target(kPhotoMemoryTarget, true, 1);
    }
    if (figures.Has("BM_Palette_PrepareOnPool/1/real_time")) {
        std::vector<double> ms = figures.All().at("BM_Palette_PrepareOnPool/1/real_time");
        for (double& v : ms)
            v *= 1e3;
        std::printf("  %-62s %6.2f ms IQR %5.2f - %5.2f   target <= 5 ms %s\n",
                    "prepare a random 256-colour palette, on the pool", Quantile(ms, 0.5), Quantile(ms, 0.25),
                    Quantile(ms, 0.75), Verdict(ms, true, 5).c_str());
    }
    const double memory = figures.Median("probe/form/clicked_peak_kb") - figures.Median("probe/qt/peak_kb");
    if (figures.Has("probe/form/clicked_peak_kb") && figures.Has("probe/qt/peak_kb"))
        std::printf("  %-62s %9.2f MB   target <= 2 MB: %s\n",
                    "peak memory: program after its clicks - plain Qt window", memory / 1024,
                    memory <= 2048 ? "met" : "NOT met");
    const double wrongCounts[] = {farther("BM_To8_Table/1"), farther("BM_To8_Table/16"), farther("BM_To8_Table/256")};
    const bool wrongCounted =
        std::none_of(std::begin(wrongCounts), std::end(wrongCounts), [](double w) { return w < 0; });
    const double wrong = wrongCounted ? wrongCounts[0] + wrongCounts[1] + wrongCounts[2] : 0;
    if (wrongCounted)
        std::printf("  %-62s %9.0f     target 0: %s\n", "wrong pixels of the change to 8 bits, all sizes", wrong,
                    wrong == 0 ? "met" : "NOT met");
    else
        std::printf("  %-62s %12s\n", "wrong pixels of the change to 8 bits, all sizes", "not run");

    std::map<std::string, double> counts = recorder.counters;
    counts["idle_cpu_ms_after_rounds"] = idleCpu * 1e3;
    WriteJson(json, figures, counts, loadBefore + " / " + loadAfter, rounds);
    std::printf("\nFigures written to %s\n", json.string().c_str());

    // Only a wrong pixel or a probe that did not run fails the run; no figure does.
    return wrong == 0 && probesRan ? 0 : 1;
}
