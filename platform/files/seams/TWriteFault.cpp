#include "seams/TWriteFault.h"

namespace {

TWriteFault* armed = nullptr;

}  // namespace

TWriteFault::TWriteFault(Step step, int error) : step_(step), error_(error), previous_(armed)
{
    armed = this;
}

TWriteFault::~TWriteFault()
{
    armed = previous_;
}

int TWriteFault::At(Step step)
{
    return armed && armed->step_ == step ? armed->error_ : 0;
}
