/*
 * Stacks the live recorders through previous_, so the latest made must be destroyed first.
 */
#include "seams/TMessageRecorder.h"

namespace {

TMessageRecorder* active = nullptr;

}  // namespace

TMessageRecorder::TMessageRecorder() : previous_(active) { active = this; }

TMessageRecorder::~TMessageRecorder() { active = previous_; }

TMessageRecorder* TMessageRecorder::Active() { return active; }
