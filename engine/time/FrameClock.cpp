/*
 * Turns one step in seconds into raw and scaled deltas, adds both to the running times and counts
 * the frame.
 */
#include "engine/time/FrameClock.h"

#include <algorithm>

namespace engine {

void FrameClock::Advance() { AdvanceBy(fixedStep_); }

void FrameClock::AdvanceBy(double seconds) {
    if (!(seconds >= 0)) seconds = 0;  // also catches NaN
    seconds = std::min(seconds, kMaxRealStep);
    unscaledDelta_ = seconds;
    delta_ = seconds * timeScale_;
    unscaledTime_ += unscaledDelta_;
    time_ += delta_;
    ++frame_;
}

}  // namespace engine
