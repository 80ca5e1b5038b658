/*
 * Turns landed blows into armature flashes, haptic moments and a decaying view shake. Flashes and
 * haptics are handed on at once, while the shake is state kept here: a heavy or killing stroke
 * arms it, and step must then run regularly to wear it down and refresh the view offset.
 */
#include "game/battle/HitFeel.h"

#include <algorithm>

#include "engine/armature/Armature.h"
#include "game/app/Haptics.h"
#include "game/app/PlayerChoices.h"

namespace {

// Flashes: colour (alpha the strength) and how long they fade.
constexpr mb::Color kStruckFlash{255, 255, 255, 200};
constexpr mb::Color kKillFlash{255, 255, 255, 255};
constexpr mb::Color kHeroFlash{255, 40, 30, 190};
constexpr float kStruckSeconds = 0.12f;
constexpr float kKillSeconds = 0.25f;
constexpr float kHeroSeconds = 0.18f;

}  // namespace

void HitFeel::enemyStruck(mb::Armature* armature, bool heavy, bool killed) {
  if (armature)
    armature->flash(killed ? kKillFlash : kStruckFlash, killed ? kKillSeconds : kStruckSeconds);
  if (heavy || killed) shake(killed && heavy ? kShakePoints * 1.4f : kShakePoints, kShakeSeconds);
  if (killed)
    feelMoment(HapticMoment::Kill);
  else if (heavy)
    feelMoment(HapticMoment::HeavyStroke);
}

void HitFeel::heroStruck(mb::Armature* armature) {
  if (armature) armature->flash(kHeroFlash, kHeroSeconds);
  feelMoment(HapticMoment::HeroHit);
}

// A ratio of 1.4 gives 1.2 and 2.2 reaches the 1.6 cap, while strokes below the hero's attack stay
// at 1. A zero attack returns early, before the division.
float HitFeel::sparkScale(int damage, int heroAtk) {
  if (heroAtk <= 0) return 1.0f;
  const float ratio = static_cast<float>(damage) / static_cast<float>(heroAtk);
  return std::clamp(0.5f + 0.5f * ratio, 1.0f, 1.6f);
}

void HitFeel::shake(float points, float seconds) {
  if (!playerChoices().screenShake) return;
  // A stronger shake replaces a weaker one; a weaker one does not cut a stronger short.
  if (shakeLeft_ > 0 && shakePoints_ * (shakeLeft_ / shakeSeconds_) > points) return;
  // A heavy kill's 7 points count as 6.3 with 90% of the time left and outlast a new 5; at half
  // time they count as 3.5 and give way.
  shakePoints_ = points;
  shakeSeconds_ = seconds;
  shakeLeft_ = seconds;
}

void HitFeel::step(float dt) {
  if (shakeLeft_ <= 0 || !playerChoices().screenShake) {
    shakeLeft_ = 0;
    offset_ = {};
    return;
  }
  shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
  // Eased out: the full swing at once, dying away quadratically.
  const float t = shakeLeft_ / shakeSeconds_;
  // With half the time left, 5 points reach 1.25; at zero the offset is zero, so the view ends in
  // place.
  const float reach = shakePoints_ * t * t;
  std::uniform_real_distribution<float> swing(-1.0f, 1.0f);
  offset_ = {reach * swing(random_), reach * swing(random_)};
}
