/*
 * Measures a click by wrapping the button's AroundClick: a meter notes the bitmap calls, the clock
 * and the waiting time so far, the handler runs, and the differences become the button's tooltip
 * note. Time spent in message boxes is added to a per-thread total through the hook
 * LeaveMessageWaitsOut sets, and Stop subtracts what was added since the meter began. LastCost
 * finds a button's watch through a list that the watches enter and leave themselves.
 */
#include "ClickCost.h"

#include "Dialogs.h"
#include "TButton.h"
#include "seams/TManualClock.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The time every user wait so far has taken, on this thread, the one the handlers run on.
// NOLINTNEXTLINE(cert-err58-cpp): a duration made from an integer cannot throw.
thread_local std::chrono::nanoseconds waited{0};
thread_local std::uint64_t waits = 0;

// The watches alive, for LastCost; the handlers and the watches live on the main thread.
std::vector<const TClickCostWatch*>& Watches()
{
    static std::vector<const TClickCostWatch*> watches;
    return watches;
}

}  // namespace

std::chrono::steady_clock::time_point CostClockNow()
{
    if (const TManualClock* clock = TManualClock::Active())
        return clock->Now();
    return std::chrono::steady_clock::now();
}

TCostMeter::TCostMeter() : calls_(BitmapCallsSoFar()), start_(CostClockNow()), waitedBefore_(waited) {}

TClickCost TCostMeter::Stop() const
{
    // A wait joins the total when it ends, so a box must be closed before Stop. A click of 5 s
    // with a box open for 4.9 s costs 100 ms.
    const auto elapsed = CostClockNow() - start_ - (waited - waitedBefore_);
    return {BitmapCallsSoFar() - calls_, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)};
}

TUserWait::TUserWait() : start_(CostClockNow()) { ++waits; }

TUserWait::~TUserWait() { waited += CostClockNow() - start_; }

std::uint64_t UserWaitsSoFar() { return waits; }

void LeaveMessageWaitsOut()
{
    SetMessageWaitHook([](const std::function<void()>& wait) {
        const TUserWait userWait;
        wait();
    });
}

TClickCostWatch::TClickCostWatch(TButton& button) : button_(button)
{
    Watches().push_back(this);
    // Replaces what was in AroundClick without keeping it, so the watch has to come before any
    // wrapper that should stay. If run throws, the former cost and note remain.
    button.AroundClick = [this](TButton&, const std::function<void()>& run) {
        const TCostMeter meter;
        run();
        lastCost_ = meter.Stop();
        button_.SetToolTipNote(DescribeCost(*lastCost_));
    };
}

TClickCostWatch::~TClickCostWatch()
{
    button_.AroundClick = nullptr;
    std::erase(Watches(), this);
}

std::optional<TClickCost> LastCost(const TButton& button)
{
    const auto& watches = Watches();
    const auto watch = std::find_if(watches.begin(), watches.end(),
                                    [&button](const TClickCostWatch* w) { return &w->Button() == &button; });
    return watch == watches.end() ? std::nullopt : (*watch)->LastCost();
}

std::string GroupDigits(std::uint64_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right so that the positions still to come stay valid: 1234567 gets a comma at
    // 4, then at 1, giving 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

std::string DescribeDuration(std::chrono::nanoseconds time)
{
    const double us = std::chrono::duration<double, std::micro>(time).count();
    char text[32];
    // Each limit lies where rounding would add a digit: 9996 µs leaves the two-decimal branch and
    // reads 10.0 ms, not 10.00 ms.
    if (us < 999.5)
        std::snprintf(text, sizeof text, "%.0f µs", us);
    else if (us < 9995)
        std::snprintf(text, sizeof text, "%.2f ms", us / 1e3);
    else if (us < 99950)
        std::snprintf(text, sizeof text, "%.1f ms", us / 1e3);
    else if (us < 999500)
        std::snprintf(text, sizeof text, "%.0f ms", us / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", us / 1e6);
    return text;
}

std::string DescribeCost(const TClickCost& cost)
{
    const TBitmapCalls& c = cost.calls;
    std::string text = "上次執行：畫布設點（SetPixel）" + GroupDigits(c.pixelSets) + " 次，掃描線（ScanLine）" +
                       GroupDigits(c.scanLines) + " 次\n格式轉換：";
    if (c.to8 == 0 && c.to24 == 0)
        text += "無";
    if (c.to8 > 0)
        text += "24→8 " + GroupDigits(c.to8) + " 次";
    if (c.to8 > 0 && c.to24 > 0)
        text += "，";
    if (c.to24 > 0)
        text += "8→24 " + GroupDigits(c.to24) + " 次";
    return text + "\n耗時：" + DescribeDuration(cost.time);
}
