#include "platform/web/StepClock.h"

#include <cmath>

namespace mb::web {

int StepClock::stepsDue(double nowMs) {
  auto due = [&] { return static_cast<long long>(std::floor((nowMs - originMs_) / stepMs_)); };
  // A first frame (or one after a stall) runs one step, with the boundaries put half a step
  // either side of it.
  if (!started_ || due() - stepsRun_ > kMaxStepsPerFrame) {
    started_ = true;
    originMs_ = nowMs - 1.5 * stepMs_;
    stepsRun_ = 0;
  }
  long long steps = due() - stepsRun_;
  if (steps <= 0) return 0;
  stepsRun_ += steps;
  return static_cast<int>(steps);
}

}  // namespace mb::web
