#pragma once
// The battle's moments a player can feel: the hero being hit, a heavy stroke landing and a
// kill. The game reports them here; the host program turns them into a pulse of whatever the
// player holds (a gamepad's rumble on the desktop, the phone's vibration in a browser) when the
// player's "Vibration" choice is on. It is purely cosmetic: nothing in the game reads it back,
// and it draws no random numbers.
#include <memory>

enum class HapticMoment {
  HeroHit,      // an enemy's blow landed on the hero
  HeavyStroke,  // a stroke that knocks down or spins, or a skill, landed on an enemy
  Kill,         // a stroke took the last of an enemy's life
};

// The pulse of a moment: short, and stronger for what matters more to the player.
struct HapticPulse {
  int milliseconds;
  float strength;  // 0..1, for outputs that have one (a gamepad's motors)
};
HapticPulse hapticPulse(HapticMoment moment);

// What the host implements. It may be asked for a pulse while one is still running: it keeps
// to one pulse at a time (the host decides whether to drop or replace).
class HapticOutput {
 public:
  virtual ~HapticOutput() = default;
  virtual void pulse(HapticMoment moment) = 0;
};

// Installs the host's output (nullptr removes it); kept with the game's services, so fresh
// services start with none.
void setHapticOutput(std::unique_ptr<HapticOutput> output);
// Reports a moment to the host's output; nothing without one.
void feelMoment(HapticMoment moment);
