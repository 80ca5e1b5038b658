#pragma once
// How a landed blow feels, on top of the rules: a struck enemy flashes white (a kill
// brighter), the struck hero red, heavy strokes shake the view a few points, eased out, and
// sparks grow with the stroke's damage, and the hits, heavy strokes and kills are reported to the
// host as moments to feel (game/app/Haptics.h). Everything here only changes what is drawn and
// felt: it draws from a generator of its own (never the game's), and no game state reads it.
#include <random>

#include "engine/core/Geometry.h"

namespace mb {
class Armature;
}

class HitFeel {
 public:
  explicit HitFeel(unsigned seed) : random_(seed) {}

  // A stroke landed on an enemy's armature; `heavy` for the strokes that knock down or spin
  // and for skills (they shake the view); `killed` when it took the last of the enemy's life
  // (a brighter, longer flash).
  void enemyStruck(mb::Armature* armature, bool heavy, bool killed);
  // An enemy's blow landed on the hero.
  void heroStruck(mb::Armature* armature);

  // The sparks' scale for a stroke of `damage` by a hero of attack `heroAtk`: 1 for a plain
  // stroke, up to 1.6 for the strongest.
  static float sparkScale(int damage, int heroAtk);

  // Advances the shake by `dt` seconds.
  void step(float dt);
  // Where the battle's world is drawn this frame, relative to its place; zero with the
  // "Screen shake" choice off.
  mb::Vec2 viewOffset() const { return offset_; }
  bool shaking() const { return shakeLeft_ > 0; }

  static constexpr float kShakePoints = 5.0f;
  static constexpr float kShakeSeconds = 0.22f;

 private:
  void shake(float points, float seconds);

  std::minstd_rand random_;
  float shakePoints_ = 0;
  float shakeSeconds_ = 0;
  float shakeLeft_ = 0;
  mb::Vec2 offset_;
};
