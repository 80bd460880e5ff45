/*
 * Runs the remap command from its arguments to its exit status. The arguments become a list of
 * jobs, and Plan marks the ones that must not be written before any thread starts. One palette and
 * one worker pool then serve all files: each thread takes the next job index, reads, matches and
 * saves that picture, and reports to a shared TReport. The calling thread meanwhile follows the
 * report until every job has been counted, so each job must be counted once, whether it succeeds
 * or fails.
 */
#include "RemapCommand.h"

#include "Exceptions.h"
#include "PictureReader.h"
#include "Remap.h"
#include "TWorkerPool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>

namespace {

constexpr const char* kUsageLines =
    "Usage: pixel-paths remap [-p PALETTE] [-f png|bmp] [-j N] [--force] [-q] [--stats] -o OUTPUT INPUT\n"
    "       pixel-paths remap [-p PALETTE] [-f png|bmp] [-j N] [--force] [-q] [--stats] -d DIR INPUT...\n";

// Printed straight after kUsageLines, hence the blank line at its start.
constexpr const char* kHelp =
    "\n"
    "Changes pictures to 8 bits a pixel: each pixel becomes the palette entry nearest to its colour\n"
    "(the least squared distance over red, green and blue, the lowest index on a tie), and each\n"
    "output's colour table is exactly the palette, its entries in order and count.\n"
    "\n"
    "  -p, --palette PALETTE    halftone (the default: the window's 256-entry palette), a GIMP\n"
    "                           palette (NAME.gpl) or a picture with a colour table (an indexed\n"
    "                           PNG, a BMP of 8 bits or fewer, a GIF)\n"
    "  -f, --format png|bmp     the outputs' type; else the output's suffix, else PNG\n"
    "  -o, --output OUTPUT      the output of the one INPUT\n"
    "  -d, --directory DIR      each output as DIR/<INPUT's name without its suffix>.png (or .bmp)\n"
    "  -j, --jobs N             N files at once (default: one for each processor)\n"
    "      --force              replace outputs that exist (an input is never replaced)\n"
    "  -q, --quiet              no progress bar, only errors\n"
    "      --stats              one line a file on standard output: pixels changed, distinct\n"
    "                           colours before and after, mean and largest error\n"
    "  -h, --help               print this text and exit\n"
    "\n"
    "Exit status: 0 when every input was written, 1 when any failed, 2 for a usage error.\n";

std::string Text(const std::exception& error)
{
    // The standard text of bad_alloc tells a user little, so it is replaced by a plain message.
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "記憶體不足";
    return error.what();
}

// What one input is to become, and why it may not.
struct TJob {
    std::string input;
    std::string output;
    TPictureFileType type = TPictureFileType::Png;
    // Empty when the job may run; otherwise the message that RunJob prints instead of running it.
    std::string refused;
};

// A file's identity, so that an output reached by another name (a link, "./") is still found
// to be an input.
using TIdentity = std::pair<dev_t, ino_t>;  // device, inode

std::optional<TIdentity> IdentityOf(const std::string& path)
{
    struct stat status {};
    // stat follows links, so a link to an input has that input's identity. A path that does not
    // exist yet has none.
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return TIdentity(status.st_dev, status.st_ino);
}

std::string Spelled(const std::string& path)
{
    std::error_code ignored;
    // The weak form accepts a path whose last parts do not exist, as an output's often do not. On
    // an error it returns an empty path, and the text as given is used instead.
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(path, ignored);
    return absolute.empty() ? path : absolute.string();
}

// Decides each job's output before any is written: an output that is an input, that another
// input of the batch also writes, or that exists (without --force) is refused.
void Plan(std::vector<TJob>& jobs, bool force)
{
    // All inputs are gathered first, since an output may be an input that comes later in the list.
    // Identities catch links; names also cover inputs that stat cannot reach.
    std::set<TIdentity> inputs;
    std::set<std::string> inputNames;
    for (const TJob& job : jobs) {
        if (const auto identity = IdentityOf(job.input))
            inputs.insert(*identity);
        inputNames.insert(Spelled(job.input));
    }
    std::set<std::string> outputs;
    for (TJob& job : jobs) {
        const std::string name = Spelled(job.output);
        const auto identity = IdentityOf(job.output);
        // Filled by lstat, which does not follow links, so even a link that leads nowhere counts
        // as an existing output.
        struct stat status {};
        // The order of the tests matters: --force lifts only the last one. The second also records
        // the name, so with -d the inputs a.gif and a.bmp both lead to a.png, and the later one is
        // refused.
        if (inputNames.count(name) || (identity && inputs.count(*identity)))
            job.refused = "不會寫入「" + job.output + "」：它是輸入的圖片之一，輸入不會被取代";
        else if (!outputs.insert(name).second)
            job.refused = "不會寫入「" + job.output + "」：同一批裡前面另一張圖片也要寫到這裡";
        else if (!force && ::lstat(job.output.c_str(), &status) == 0)
            job.refused = "不會寫入「" + job.output + "」：檔案已經存在（要取代它，加上 --force）";
    }
}

using TClock = std::chrono::steady_clock;

// What the batch has done so far, and the one place that writes to the terminal, so that an
// error line never lands inside the progress bar.
class TReport {
public:
    TReport(int files, bool bar) : files_(files), bar_(bar), start_(TClock::now()) {}

    void Error(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        if (bar_)
            std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "pixel-paths remap: %s\n", line.c_str());
        // Before the first file is done, the next drawing is left to Follow.
        if (bar_ && done_ > 0)
            Draw();
    }

    // On standard output, which may be the bar's terminal too: the bar is taken away first.
    void Stats(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        if (bar_)
            std::fputs("\r\033[K", stderr);
        std::fputs(line.c_str(), stdout);
        // Flushed before the bar is drawn again, so that on a shared terminal the line comes out
        // ahead of it.
        std::fflush(stdout);
        if (bar_ && done_ > 0)
            Draw();
    }

    // Must be called once for each job, failed ones included with 0 pixels: Follow waits for the
    // count to reach files_.
    void Done(std::int64_t pixels)
    {
        std::lock_guard lock(mutex_);
        ++done_;
        pixels_ += pixels;
        finished_.notify_one();
    }

    // Draws the bar until every file is done, at most every 100 ms, then once more and ends
    // its line.
    void Follow()
    {
        std::unique_lock lock(mutex_);
        // The count is tested under the lock, so a Done that came before the wait is not missed,
        // and a wake-up without cause only draws again.
        while (done_ < files_) {
            if (bar_)
                Draw();
            // The wait releases the mutex, which lets the job threads report in the meantime.
            finished_.wait_for(lock, std::chrono::milliseconds(100));
        }
        if (bar_) {
            Draw();
            std::fputs("\n", stderr);
        }
    }

private:
    // The caller must hold mutex_, as this reads the counts and writes to the terminal.
    void Draw()
    {
        const double seconds = std::chrono::duration<double>(TClock::now() - start_).count();
        constexpr int kWidth = 24;
        // Whole steps, rounded down: 3 of 8 files give 3 * 24 / 8 = 9 marks and 15 dashes.
        const int filled = files_ ? done_ * kWidth / files_ : kWidth;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kWidth - filled), '-');
        const double rate = seconds > 0 ? static_cast<double>(pixels_) / seconds / 1e6 : 0;
        std::string left = "--:--";
        if (done_ > 0) {
            // Average time per finished file times the files left: 2 of 6 done in 30 s gives 15 *
            // 4 = 60 s, shown as "1:00". With none done there is no average, so the dashes stay.
            const long remaining = std::lround(seconds / done_ * (files_ - done_));
            char text[32];
            std::snprintf(text, sizeof text, "%ld:%02ld", remaining / 60, remaining % 60);
            left = text;
        }
        std::fprintf(stderr, "\r\033[K[%s] %d/%d 個檔案  每秒 %.1f 百萬像素  剩下約 %s", bar.c_str(), done_, files_,
                     rate, left.c_str());
        std::fflush(stderr);
    }

    const int files_;
    const bool bar_;
    const TClock::time_point start_;
    std::mutex mutex_;
    std::condition_variable finished_;
    // This and pixels_ are read and changed only under mutex_.
    int done_ = 0;
    std::int64_t pixels_ = 0;
};

std::string StatsLine(const TJob& job, const TRemapStats& s)
{
    char text[256];
    std::snprintf(text, sizeof text, "：改變的像素 %lld／%lld，顏色 %d → %d 種，平均誤差 %.3f，最大誤差 %.3f\n",
                  static_cast<long long>(s.changed), static_cast<long long>(s.pixels), s.colorsBefore, s.colorsAfter,
                  s.meanError, s.largestError);
    // The input's name is joined outside the fixed buffer, so a long path cannot cut the figures
    // short.
    return job.input + text;
}

// Reads, matches and writes one input; false, with the reason on standard error, when it fails.
bool RunJob(const TJob& job, const TRemapper& remapper, bool stats, TReport& report)
{
    if (!job.refused.empty()) {
        report.Error(job.refused);
        return false;
    }
    try {
        // Declared outside the inner block so that it outlives the source picture, which is
        // released before saving. With many files at once, this lowers the memory held.
        TBitmap out;
        std::string figures;
        {
            const TBitmap picture = ReadPicture(job.input);
            out = remapper.Remap(picture);
            if (stats)
                figures = StatsLine(job, MeasureRemap(picture.Pixels(), out.Pixels(), remapper.Entries()));
        }
        SaveIndexedPicture(job.output, job.type, out.Pixels(), remapper.Entries());
        // Only for a file written.
        if (stats)
            report.Stats(figures);
        report.Done(static_cast<std::int64_t>(out.Width()) * out.Height());
        return true;
    } catch (const std::exception& error) {
        // An exception leaving a thread's function would end the whole program; caught here, it
        // costs only this file. The caller counts the failed job.
        report.Error(Text(error));
        return false;
    }
}

int UsageError(const std::string& what)
{
    std::fprintf(stderr, "pixel-paths remap: %s\n%sTry 'pixel-paths remap --help' for more information.\n",
                 what.c_str(), kUsageLines);
    return 2;
}

}  // namespace

int RunRemap(int argc, char** argv)
{
    CLI::App app("", "pixel-paths remap");
    std::string paletteName = "halftone";
    std::string format;
    int jobsAtOnce = TWorkerPool::WorkersFor(4095) + 1;
    bool force = false, quiet = false, stats = false;
    std::string output, folder;
    std::vector<std::string> inputs;
    app.add_option("-p,--palette", paletteName);
    app.add_option("-f,--format", format)->check(CLI::IsMember({"png", "bmp"}));
    app.add_option("-j,--jobs", jobsAtOnce)->check(CLI::Range(1, 4096));
    app.add_flag("--force", force);
    app.add_flag("-q,--quiet", quiet);
    app.add_flag("--stats", stats);
    // The option pointers are kept because testing them after the parse tells whether the option
    // was given, which the strings alone cannot when the value is empty.
    CLI::Option* toFile = app.add_option("-o,--output", output);
    CLI::Option* toFolder = app.add_option("-d,--directory", folder);
    toFile->excludes(toFolder);
    app.add_option("INPUT", inputs)->required();
    try {
        // The parser skips its first argument as the program's name; shifted by one, that is
        // "remap". CallForHelp derives from ParseError, so it has to be caught first, or --help
        // would end as a usage error.
        app.parse(argc - 1, argv + 1);
    } catch (const CLI::CallForHelp&) {
        std::fputs(kUsageLines, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        return UsageError(error.what());
    }
    if (!*toFile && !*toFolder)
        return UsageError("-o OUTPUT or -d DIR is required");
    if (*toFile && inputs.size() != 1)
        return UsageError("-o OUTPUT takes exactly one INPUT; use -d DIR for several");
    // An empty DIR would otherwise make OutputInFolder name files in the current directory.
    if ((*toFile && output.empty()) || (*toFolder && folder.empty()))
        return UsageError("OUTPUT and DIR must not be empty");

    // Only errors reach standard error, not the decoders' remarks on pictures they read fine.
    QuietPictureDecoders();

    std::vector<TJob> jobs;
    for (const std::string& input : inputs) {
        TJob job;
        job.input = input;
        // -f goes before the output's suffix, and the suffix before PNG: "-f png -o x.bmp" asks
        // for PNG data under the name x.bmp.
        const std::optional<TPictureFileType> named =
            format.empty() ? std::nullopt
                           : std::optional(format == "bmp" ? TPictureFileType::Bmp : TPictureFileType::Png);
        if (*toFile) {
            job.output = output;
            job.type = named.value_or(PictureFileTypeOfName(output).value_or(TPictureFileType::Png));
        } else {
            // The type is settled before the name here, because the name's suffix is made from it.
            job.type = named.value_or(TPictureFileType::Png);
            job.output = OutputInFolder(input, folder, job.type);
        }
        jobs.push_back(std::move(job));
    }
    // After this the jobs are only read, so the threads share them without a lock.
    Plan(jobs, force);

    // Declared before the remapper, which holds a reference to it, so it is destroyed after it.
    TWorkerPool pool(TWorkerPool::WorkersFor(255));
    std::optional<TRemapper> remapper;
    try {
        // Built in place inside the try, yet still there for the threads below. A palette that
        // cannot be loaded ends the command before any picture is read.
        remapper.emplace(LoadRemapPalette(paletteName), pool);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pixel-paths remap: %s\n", Text(error).c_str());
        return 1;
    }

    // No bar when standard error is not a terminal, so a log file gets no control codes.
    TReport report(static_cast<int>(jobs.size()), !quiet && ::isatty(STDERR_FILENO));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    {
        // The threads are joined at the end of this block, so `failed` is final when read, and
        // what they hold by reference is still alive. There are never more threads than files.
        std::vector<std::jthread> threads;
        const int count = std::min<int>(jobsAtOnce, static_cast<int>(jobs.size()));
        threads.reserve(static_cast<std::size_t>(count));
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&] {
                // The atomic increment hands each index to one thread; a thread ends when its
                // index is past the last job.
                for (std::size_t i; (i = next++) < jobs.size();)
                    if (!RunJob(jobs[i], *remapper, stats, report)) {
                        failed = true;
                        report.Done(0);
                    }
            });
        report.Follow();
    }
    return failed ? 1 : 0;
}
