/*
 * Makes the newest clock the active one and its predecessor again on destruction, so lifetimes
 * must nest.
 */
#include "TManualClock.h"

namespace {

const TManualClock* active = nullptr;

}  // namespace

TManualClock::TManualClock() : now_(std::chrono::steady_clock::now()), previous_(active) { active = this; }

TManualClock::~TManualClock() { active = previous_; }

const TManualClock* TManualClock::Active() { return active; }
