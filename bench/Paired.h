// Targets as ratios of two jobs timed in pairs. On a shared machine a figure's rounds spread
// wider than any target's margin, but two jobs timed one right after the other share the
// machine's state of the moment: so each round times A, B, A, B ..., and each round gives one
// ratio; the verdict comes from those ratios' median and interquartile range over the rounds.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs once and gives the seconds of its timed part (set-up, such as copying the picture a
// conversion changes, is left out).
using TJob = std::function<double()>;

// Which figure of a round's times the ratio compares: like with like on both sides.
enum class TStatistic { Median, Best, Percentile90 };

struct TPairedTarget {
    std::string what;  // as the table prints it
    TJob numerator, denominator;
    int pairs;  // pairs per round
    TStatistic statistic;
    bool atMost;  // the ratio must be at most `limit`, else at least
    double limit;
    // B before A in every other pair, so that neither gains from its place in the pair; only
    // for jobs that each start from the same state (after a pause of their own), since it puts
    // two A and two B jobs next to each other.
    bool alternate = false;
};

// The times of `pairs` pairs, A then B each time, or with `alternate` B then A every other time.
struct TPairTimes {
    std::vector<double> a, b;
};
TPairTimes TimeInPairs(int pairs, const TJob& a, const TJob& b, bool alternate = false);

// A child process running `args` (args[0] its path), its standard input and output pipes to
// this one: `toChild` writes to its input, `fromChild` reads its output. None (pid 0, both -1)
// when the pipes or the process cannot be had.
struct TPipedChild {
    int pid = 0;
    int toChild = -1;
    int fromChild = -1;
};
TPipedChild SpawnPiped(std::vector<std::string> args);

// The q-quantile (0 to 1) of `values`, linear between the nearest two; 0 for none.
double Quantile(std::vector<double> values, double q);
double Figure(const std::vector<double>& times, TStatistic statistic);

// "met" when the whole interquartile range of the per-round ratios is on the target's side,
// "NOT met" when the whole of it is on the other side, else no verdict: the noise decides.
// Fewer than 7 rounds give no verdict.
std::string Verdict(const std::vector<double>& ratios, bool atMost, double limit);

// A helper process kept alive for the whole run, asked one line at a time: each round can then
// time our job and the peer's in turn without starting the peer anew.
class TPeerProcess {
public:
    explicit TPeerProcess(std::vector<std::string> argv);
    ~TPeerProcess();
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    // Writes `request` and a newline, gives the line answered (without its newline); empty
    // when the process has gone.
    std::string Ask(const std::string& request);

private:
    int pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string pending_;
};
