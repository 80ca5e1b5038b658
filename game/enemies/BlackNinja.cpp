#include "game/enemies/BlackNinja.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"

bool BlackNinja::init() {
  if (!Enemy::init()) return false;
  dressNinja();
  return true;
}

void BlackNinja::dressNinja() {
  // The art faces -x; mirrored, facing right means facing +x.
  armature->setScaleX(-1);
  takeStrength();
}

void BlackNinja::LongDistanceConduct() {
  if (state == ENEMY_JUMP) return;
  approach();
}

void BlackNinja::ShortDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {6, true, &BlackNinja::playSlash3, 250},  // a lunging slash toward the hero
      {8, true, &BlackNinja::moveJump, 0},
      {10, false, &BlackNinja::playVanish, 0},
  }};
  if (airSlashWhileJumping()) return;
  // Reseeded from the clock, so every enemy deciding within the same second draws alike.
  srand48(mb::gameTime());
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void BlackNinja::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 5> kDraw = {{
      {2, false, &BlackNinja::playSlash1, 0},
      {3, false, &BlackNinja::playSlash2, 0},
      {4, false, &BlackNinja::playSlash4, 0},
      {5, false, &BlackNinja::playVanish, 0},
      {7, false, &BlackNinja::moveJump, 0},
  }};
  if (airSlashWhileJumping()) return;
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 7 + 1));
}
