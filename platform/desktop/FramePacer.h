#pragma once
// Keeps a windowed loop to the game's fixed tick. Vsync cannot be relied on (it does not
// hold under Xvfb, nor on every desktop), and a loop that waits for nothing takes every core
// it can get, so the loop sleeps until the next tick before each frame. A loop that falls
// far behind (a stall, the app in the background) starts counting afresh instead of racing
// to catch up.
#include <chrono>

namespace mb::desktop {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FramePacer(double intervalSeconds);
  // Sleeps until the next tick is due.
  void wait();
  // Forgets the schedule: the next wait() returns at once.
  void restart() { started_ = false; }

 private:
  Clock::duration interval_;
  Clock::time_point next_;
  bool started_ = false;
};

}  // namespace mb::desktop
