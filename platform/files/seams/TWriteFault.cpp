/*
 * Keeps the faults in force as a stack linked through previous_: At asks only the newest, and each
 * destructor puts back the one before, so they must end in reverse order of creation.
 */
#include "seams/TWriteFault.h"

#include <utility>

namespace {

TWriteFault* armed = nullptr;

}  // namespace

TWriteFault::TWriteFault(Step step, int error) : step_(step), error_(error), previous_(armed) { armed = this; }

TWriteFault::TWriteFault(Step step, std::function<void()> pause)
    : step_(step), pause_(std::move(pause)), previous_(armed)
{
    armed = this;
}

TWriteFault::~TWriteFault() { armed = previous_; }

int TWriteFault::At(Step step)
{
    if (!armed || armed->step_ != step)
        return 0;
    if (armed->pause_)
        armed->pause_();
    return armed->error_;
}
