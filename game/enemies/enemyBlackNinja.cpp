#include "game/enemies/enemyBlackNinja.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"

bool enemyBlackNinja::init() {
  if (!Enemy::init()) return false;
  dressNinja();
  return true;
}

void enemyBlackNinja::dressNinja() {
  // The art faces -x; mirrored, facing right means facing +x.
  armature->setScaleX(-1);
  takeStrength();
}

void enemyBlackNinja::LongDistanceConduct() {
  if (state == ENEMY_JUMP) return;
  approach();
}

void enemyBlackNinja::ShortDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {6, true, &enemyBlackNinja::playKan3, 250},  // a lunging slash toward the hero
      {8, true, &enemyBlackNinja::moveJump, 0},
      {10, false, &enemyBlackNinja::playYinShen, 0},
  }};
  if (airSlashWhileJumping()) return;
  // Reseeded from the clock, so every enemy deciding within the same second draws alike.
  srand48(mb::gameTime());
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void enemyBlackNinja::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 5> kDraw = {{
      {2, false, &enemyBlackNinja::playKan1, 0},
      {3, false, &enemyBlackNinja::playKan2, 0},
      {4, false, &enemyBlackNinja::playKan4, 0},
      {5, false, &enemyBlackNinja::playYinShen, 0},
      {7, false, &enemyBlackNinja::moveJump, 0},
  }};
  if (airSlashWhileJumping()) return;
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 7 + 1));
}
