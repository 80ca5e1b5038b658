#pragma once
// The "Vibration" choice made felt: the game's moments (game/app/Haptics.h) as short pulses,
// one at a time. On the desktop they rumble the gamepads; the browser page sends them to the
// phone's vibration motor through the same gate.
#include <functional>

#include "game/app/Haptics.h"

namespace mb::desktop {

// One pulse at a time: a pulse asked for while the last one still runs is dropped, so a flurry
// of hits is felt as separate taps and never as one long buzz.
class PulseGate {
 public:
  // True (and the gate is closed for `milliseconds`) when no pulse runs at `nowMs`.
  bool admit(double nowMs, int milliseconds);

 private:
  double busyUntil_ = -1;
};

// Where a pulse goes: `pulse` is called for each admitted moment while `enabled` says the
// player's choice is on. `nowMs` is the host's clock.
class VibrationOutput : public HapticOutput {
 public:
  using Clock = std::function<double()>;
  using Sink = std::function<void(const HapticPulse&)>;
  VibrationOutput(const bool& enabled, Clock nowMs, Sink sink)
      : enabled_(enabled), nowMs_(std::move(nowMs)), sink_(std::move(sink)) {}

  void pulse(HapticMoment moment) override;

 private:
  const bool& enabled_;
  Clock nowMs_;
  Sink sink_;
  PulseGate gate_;
};

// Rumbles every open gamepad (SDL_GameControllerRumble) with a pulse; false when none took it.
bool rumbleGamepads(const HapticPulse& pulse);

}  // namespace mb::desktop
