#pragma once
// How many fixed steps a browser animation frame runs. The page's frames come at the display's
// rate (60 Hz, 120 Hz, or irregular), the game steps at 60 Hz: the clock counts the steps due
// since the start and hands out the ones not yet run. Step boundaries sit half a step after
// the first frame, so frames that come at the game's own rate, with jitter, run one step each.
namespace mb::web {

class StepClock {
 public:
  // A frame this late (the tab was hidden, a long stall) starts counting afresh rather than
  // running every missed step at once.
  static constexpr int kMaxStepsPerFrame = 4;

  explicit StepClock(double stepMs) : stepMs_(stepMs) {}
  // The number of steps to run in the frame at `nowMs`.
  int stepsDue(double nowMs);
  // After a pause (nothing ran for a while): the next frame starts counting afresh.
  void restart() { started_ = false; }

 private:
  double stepMs_;
  double originMs_ = 0;
  long long stepsRun_ = 0;
  bool started_ = false;
};

}  // namespace mb::web
