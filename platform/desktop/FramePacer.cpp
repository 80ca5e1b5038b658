#include "platform/desktop/FramePacer.h"

#include <thread>

namespace mb::desktop {

namespace {
// Further behind than this and the schedule starts again from now.
constexpr int kMaxLateTicks = 4;
}  // namespace

FramePacer::FramePacer(double intervalSeconds)
    : interval_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(intervalSeconds))) {}

void FramePacer::wait() {
  Clock::time_point now = Clock::now();
  if (!started_ || now - next_ > interval_ * kMaxLateTicks) {
    started_ = true;
    next_ = now + interval_;
    return;
  }
  if (next_ > now) std::this_thread::sleep_until(next_);
  next_ += interval_;
}

}  // namespace mb::desktop
