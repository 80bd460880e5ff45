/*
 * Counts storage requests against the fault made last; previous_ links to the one before, so
 * faults must be destroyed in reverse order.
 */
#include "seams/TStorageFault.h"

namespace {

TStorageFault* armed = nullptr;

}  // namespace

TStorageFault::TStorageFault(int nth) : left_(nth), previous_(armed) { armed = this; }

TStorageFault::~TStorageFault() { armed = previous_; }

bool TStorageFault::Refuses() { return armed && armed->left_ > 0 && --armed->left_ == 0; }
