// The "Vibration" choice made felt: one pulse at a time, nothing with the choice off, and a
// pulse that reaches a real SDL gamepad's motors (a virtual gamepad whose rumble the test
// hears).
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/Vibration.h"

namespace {

using mb::desktop::PulseGate;
using mb::desktop::VibrationOutput;

struct GateCase {
  double at;
  int length;
  bool admitted;
};

TEST(PulseGateTest, APulseWhileAnotherRunsIsDropped) {
  // One after another on the same gate: a 50 ms pulse at 0 holds it until 50.
  const std::vector<GateCase> cases = {
      {0, 50, true},    {10, 50, false}, {49.9, 30, false}, {50, 30, true},
      {60, 200, false}, {80, 10, true},  {1000, 60, true},
  };
  PulseGate gate;
  for (const GateCase& c : cases)
    EXPECT_EQ(gate.admit(c.at, c.length), c.admitted) << "a pulse at " << c.at << " ms";
}

TEST(VibrationOutputTest, PulsesOnlyWhileTheChoiceIsOnAndOneAtATime) {
  bool enabled = true;
  double now = 0;
  std::vector<int> sent;
  VibrationOutput output(
      enabled, [&now] { return now; },
      [&sent](const HapticPulse& p) { sent.push_back(p.milliseconds); });
  output.pulse(HapticMoment::HeroHit);
  output.pulse(HapticMoment::Kill);  // the first still runs
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], hapticPulse(HapticMoment::HeroHit).milliseconds);
  now = 1000;
  enabled = false;  // the options screen turned it off
  output.pulse(HapticMoment::Kill);
  EXPECT_EQ(sent.size(), 1u);
  enabled = true;
  output.pulse(HapticMoment::Kill);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], hapticPulse(HapticMoment::Kill).milliseconds);
}

// A virtual gamepad that records the rumble SDL asks of it.
struct Motors {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

int recordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* motors = static_cast<Motors*>(userdata);
  ++motors->calls;
  motors->low = low;
  motors->high = high;
  return 0;
}

class GamepadRumbleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "rumble test pad";
    desc.userdata = &motors;
    desc.Rumble = recordRumble;
    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
  }
  void TearDown() override {
    if (pad) SDL_GameControllerClose(pad);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
  }
  Motors motors;
  int index = -1;
  SDL_GameController* pad = nullptr;
};

TEST_F(GamepadRumbleTest, AnOpenGamepadRumblesWithThePulsesStrength) {
  // Not opened yet: the rumble opens nothing of its own.
  EXPECT_FALSE(mb::desktop::rumbleGamepads({50, 1.0f}));
  EXPECT_EQ(motors.calls, 0);
  pad = SDL_GameControllerOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  EXPECT_TRUE(mb::desktop::rumbleGamepads({50, 1.0f}));
  ASSERT_EQ(motors.calls, 1);
  EXPECT_EQ(motors.low, 0xFFFF);
  EXPECT_GT(motors.high, 0);
  EXPECT_TRUE(mb::desktop::rumbleGamepads({50, 0.5f}));
  ASSERT_EQ(motors.calls, 2);
  EXPECT_NEAR(motors.low, 0x7FFF, 2);
}

}  // namespace
