#include "platform/desktop/Vibration.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace mb::desktop {

bool PulseGate::admit(double nowMs, int milliseconds) {
  if (nowMs < busyUntil_) return false;
  busyUntil_ = nowMs + milliseconds;
  return true;
}

void VibrationOutput::pulse(HapticMoment moment) {
  if (!enabled_ || !sink_) return;
  const HapticPulse p = hapticPulse(moment);
  if (gate_.admit(nowMs_ ? nowMs_() : 0.0, p.milliseconds)) sink_(p);
}

bool rumbleGamepads(const HapticPulse& pulse) {
  // The heavy (low-frequency) motor carries the strength; the light one half of it.
  const float strength = std::clamp(pulse.strength, 0.0f, 1.0f);
  const auto low = static_cast<std::uint16_t>(strength * 0xFFFF);
  const auto high = static_cast<std::uint16_t>(strength * 0x7FFF);
  bool felt = false;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    // Only the gamepads the input already opened; none is opened (or closed) here.
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    if (pad &&
        SDL_GameControllerRumble(pad, low, high, static_cast<Uint32>(pulse.milliseconds)) == 0)
      felt = true;
  }
  return felt;
}

}  // namespace mb::desktop
