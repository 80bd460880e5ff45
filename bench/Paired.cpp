/*
 * Times two jobs in interleaved pairs, reduces each side's times to one figure and judges the
 * resulting ratios against a limit by their quartiles. The statistics build on Quantile, which
 * Figure and Verdict both call. The rest runs a helper process over two pipes: SpawnPiped starts
 * it, and TPeerProcess owns the pid and both descriptors from then on, trading one line out for
 * one line back.
 */
#include "Paired.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <utility>

extern char** environ;

TPairTimes TimeInPairs(int pairs, const TJob& a, const TJob& b, bool alternate)
{
    TPairTimes times;
    for (int i = 0; i < pairs; ++i) {
        // Odd rounds swap the order, so four pairs run AB BA AB BA; index i of both vectors still
        // belongs to the same pair.
        if (alternate && i % 2 == 1) {
            times.b.push_back(b());
            times.a.push_back(a());
        } else {
            times.a.push_back(a());
            times.b.push_back(b());
        }
    }
    return times;
}

double Quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // A fractional index into the sorted values: for four values and q 0.5 it is 1.5, halfway
    // between values[1] and values[2].
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    // Clamped because q = 1 puts `below` on the last element.
    const std::size_t above = std::min(values.size() - 1, below + 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

double Figure(const std::vector<double>& times, TStatistic statistic)
{
    switch (statistic) {
    case TStatistic::Best: return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
    case TStatistic::Percentile90: return Quantile(times, 0.9);
    case TStatistic::Median: break;
    }
    return Quantile(times, 0.5);
}

std::string Verdict(const std::vector<double>& ratios, bool atMost, double limit)
{
    if (ratios.size() < 7)
        return "no verdict: fewer than 7 rounds";
    const double low = Quantile(ratios, 0.25), high = Quantile(ratios, 0.75);
    // nearSide is the quartile that meets the limit with more difficulty, so if it passes, the
    // other does too. With atMost, limit 1.0 and quartiles 0.9 and 1.1, 1.1 fails but 0.9 passes:
    // no verdict.
    const double nearSide = atMost ? high : low, farSide = atMost ? low : high;
    const auto meets = [&](double r) { return atMost ? r <= limit : r >= limit; };
    if (meets(nearSide))
        return "met";
    if (!meets(farSide))
        return "NOT met";
    return "no verdict: IQR straddles the target";
}

TPipedChild SpawnPiped(std::vector<std::string> args)
{
    int in[2], out[2];
    if (pipe(in) != 0)
        return {};
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // If the child kept the write end of its own input, it would never see that input end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this copy of the write end left open, reads from out[0] would not reach end of file
    // after the child exits.
    close(out[1]);
    if (failed != 0) {
        close(in[1]);
        close(out[0]);
        return {};
    }
    return {pid, in[1], out[0]};
}

TPeerProcess::TPeerProcess(std::vector<std::string> args)
{
    const TPipedChild child = SpawnPiped(std::move(args));
    if (child.pid <= 0)
        return;
    pid_ = child.pid;
    to_ = child.toChild;
    from_ = child.fromChild;
    // Applies to the whole process; a write to a closed pipe then returns an error, which Ask
    // turns into an empty answer.
    signal(SIGPIPE, SIG_IGN);  // a peer that has gone answers nothing; it does not end the run
}

TPeerProcess::~TPeerProcess()
{
    if (pid_ <= 0)
        return;
    // Must precede waitpid, or a peer still waiting for input would keep it blocked.
    close(to_);  // the peer ends at the end of its input
    close(from_);
    int status = 0;
    waitpid(pid_, &status, 0);
}

std::string TPeerProcess::Ask(const std::string& request)
{
    if (pid_ <= 0)
        return {};
    const std::string line = request + "\n";
    if (write(to_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        return {};
    // A read may end mid-line or run past it: from "12\n3" the answer is "12", and "3" stays in
    // pending_ for the next call.
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return answer;
        }
        char buffer[256];
        const ssize_t n = read(from_, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}
