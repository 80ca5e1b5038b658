#include "platform/web/StepClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace mb::web {
namespace {

constexpr double kStep = 1000.0 / 60;

// The steps each frame at these times runs.
std::vector<int> stepsAt(const std::vector<double>& times) {
  StepClock clock(kStep);
  std::vector<int> steps;
  for (double t : times) steps.push_back(clock.stepsDue(t));
  return steps;
}

struct Case {
  const char* what;
  std::vector<double> times;
  std::vector<int> steps;
};

TEST(StepClockTest, HandsOutTheStepsTheClockSaysAreDue) {
  const Case cases[] = {
      {"60 Hz frames run one step each",
       {1000, 1000 + kStep, 1000 + 2 * kStep, 1000 + 3 * kStep},
       {1, 1, 1, 1}},
      {"jitter of a few milliseconds either way changes nothing",
       {1000, 1000 + kStep + 4, 1000 + 2 * kStep - 4, 1000 + 3 * kStep + 5, 1000 + 4 * kStep - 5},
       {1, 1, 1, 1, 1}},
      // Boundaries fall half a step after the first frame: on every other frame at 120 Hz.
      {"120 Hz frames run a step every other frame",
       {0, kStep / 2, kStep, 1.5 * kStep, 2 * kStep, 2.5 * kStep},
       {1, 1, 0, 1, 0, 1}},
      {"a 30 Hz page runs two steps a frame", {0, 2 * kStep, 4 * kStep, 6 * kStep}, {1, 2, 2, 2}},
      {"a short stall is made up", {0, kStep, 4 * kStep}, {1, 1, 3}},
      {"a long stall (a hidden tab) is not: one step, then the count starts afresh",
       {0, kStep, 60 * kStep, 61 * kStep, 62 * kStep},
       {1, 1, 1, 1, 1}},
      {"a frame twice at the same time runs nothing the second time",
       {500, 500, 500 + kStep},
       {1, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(stepsAt(c.times), c.steps) << c.what;
}

TEST(StepClockTest, RestartCountsAfreshFromTheNextFrame) {
  StepClock clock(kStep);
  EXPECT_EQ(clock.stepsDue(0), 1);
  EXPECT_EQ(clock.stepsDue(kStep), 1);
  clock.restart();
  // Three steps' worth of time went by in the background: none of it is made up.
  EXPECT_EQ(clock.stepsDue(4 * kStep), 1);
  EXPECT_EQ(clock.stepsDue(5 * kStep), 1);
}

TEST(StepClockTest, OverAMinuteOfJitteryFramesTheStepsMatchTheTime) {
  StepClock clock(kStep);
  long steps = 0;
  int frames = 0;
  for (double t = 0; t < 60000; t += kStep + ((frames % 7) - 3) * 0.9, ++frames)
    steps += clock.stepsDue(t);
  EXPECT_NEAR(steps, 3600, 2);
}

}  // namespace
}  // namespace mb::web
