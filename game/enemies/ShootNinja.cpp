/*
 * Sets up an enemy that throws darts at a remembered hero position and picks its moves by distance
 * band. The position is taken once in init() and then by a one-second timer. Frame events of the
 * throw aim at that sample, so a dart can miss a hero who has moved on.
 */
#include "game/enemies/ShootNinja.h"

#include <array>
#include <cstdlib>

#include "game/enemies/Dart.h"
#include "game/enemies/EnemyField.h"
#include "game/hero/Hero.h"

namespace {
constexpr float kLookInterval = 1.0f;
constexpr int kThrow = 5;
}  // namespace

bool ShootNinja::init() {
  if (!Enemy::init()) return false;
  armature->setScaleX(-1);
  takeStrength();
  // Sampled here as well, so a throw before the first timer tick already has a target.
  heroPos = hero->getPosition();
  schedule("getHeroPosition", kLookInterval, [this](float dt) { getHeroPosition(dt); });
  return true;
}

void ShootNinja::getHeroPosition(float) { heroPos = hero->getPosition(); }

void ShootNinja::onFrameEvent(mb::Bone*, const std::string&, int, int) {
  if (atkKind != kThrow) return;
  EnemyField* field = battle();
  if (!field) return;
  const mb::Vec2 hand = throwingPoint();
  throwDart(*field, hand, heroPos, distance);
}

void ShootNinja::LongDistanceConduct() {
  if (state == ENEMY_JUMP) return;
  approach();
}

void ShootNinja::ShortDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {6, false, &ShootNinja::playShoot, 0},
      {8, true, &ShootNinja::moveJump, 0},
      {10, false, &ShootNinja::playVanish, 0},
  }};
  if (airSlashWhileJumping()) return;
  // The draw runs from 1 to 10, and the last row's number matches that top value.
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void ShootNinja::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {1, false, &ShootNinja::playSlash1, 0},
      {2, false, &ShootNinja::playSlash2, 0},
      {3, false, &ShootNinja::moveJump, 0},
  }};
  if (airSlashWhileJumping()) return;
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 3 + 1));
}
