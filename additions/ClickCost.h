// What one run of a click handler cost: the bitmap calls it made and the time it took.
#pragma once

#include "BitmapCalls.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class TButton;

struct TClickCost {
    TBitmapCalls calls;
    // On the steady clock, less the time a message box the handler opened waited for the user.
    std::chrono::nanoseconds time{0};
};

// The clock the meters and the waits read: the steady clock, unless a test holds a
// TManualClock (seams/TManualClock.h).
std::chrono::steady_clock::time_point CostClockNow();

// Measures the calls made and the time spent from its making to Stop().
class TCostMeter {
public:
    TCostMeter();
    TClickCost Stop() const;

private:
    TBitmapCalls calls_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::nanoseconds waitedBefore_;
};

// While one lives, the program waits for the user (a modal box is open): no meter counts that
// time. Meters running meanwhile, nested ones too, each leave it out.
class TUserWait {
public:
    TUserWait();
    ~TUserWait();
    TUserWait(const TUserWait&) = delete;
    TUserWait& operator=(const TUserWait&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
};

// How many waits for the user have begun so far on this thread: a click that raised it showed a
// box, which a screen reader has read out already.
std::uint64_t UserWaitsSoFar();

// From now on each wait of the message box for the user is a TUserWait.
void LeaveMessageWaitsOut();

// Measures each click of `button` and gives what the last one cost in the button's tooltip,
// below its hint, while it lives.
class TClickCostWatch {
public:
    explicit TClickCostWatch(TButton& button);
    ~TClickCostWatch();
    TClickCostWatch(const TClickCostWatch&) = delete;
    TClickCostWatch& operator=(const TClickCostWatch&) = delete;

    const TButton& Button() const { return button_; }
    const std::optional<TClickCost>& LastCost() const { return lastCost_; }

private:
    TButton& button_;
    std::optional<TClickCost> lastCost_;
};

// What the last click of `button` cost; nothing before its first, nor while no watch measures it.
std::optional<TClickCost> LastCost(const TButton& button);

// The cost as a button's tooltip gives it, three lines:
//   上次執行：畫布設點（SetPixel）78,385 次，掃描線（ScanLine）0 次
//   格式轉換：24→8 1 次            (or 無 when there was none)
//   耗時：412 µs
std::string DescribeCost(const TClickCost& cost);

// A time in the unit that fits it: "412 µs" under a millisecond, "2.10 ms", "15.3 ms",
// "153 ms", then "1.53 s".
std::string DescribeDuration(std::chrono::nanoseconds time);

// A count with a comma between each group of three digits: "78,385".
std::string GroupDigits(std::uint64_t n);
