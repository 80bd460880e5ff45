// A test seam: the clock of what a click cost held by the test. Only the cost meter and the
// tests include it. While a TManualClock lives, CostClockNow stands still at its time and moves
// only when the test moves it, so a test times waits without waiting. Main thread only.
#pragma once

#include <chrono>

class TManualClock {
public:
    TManualClock();
    ~TManualClock();
    TManualClock(const TManualClock&) = delete;
    TManualClock& operator=(const TManualClock&) = delete;

    std::chrono::steady_clock::time_point Now() const { return now_; }
    void Advance(std::chrono::nanoseconds time) { now_ += time; }

    // The clock that lives now, if any.
    static const TManualClock* Active();

private:
    std::chrono::steady_clock::time_point now_;
    const TManualClock* previous_;
};
