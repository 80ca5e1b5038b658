/*
 * Runs a boss that shares its per-frame step with the base class and adds its own move tables.
 * Each conduct method first gives way to a jump in progress; after that the long band teleports,
 * while the other two draw a weighted move. getHurt takes the damage first and only then decides
 * whether the boss flinches.
 */
#include "game/enemies/enemyBoss2.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "game/enemies/BossRules.h"

namespace {
constexpr DistanceBands kBands{false, 4.0, static_cast<double>(1.6f)};
constexpr float kArtScale = 1.8f;
}  // namespace

bool enemyBoss2::init() {
  if (!Enemy::init()) return false;
  // The art faces +x already.
  dressArmature(kArtScale, kArtScale, kArtScale, 0.4f, 0.25f);
  takeStrength();
  return true;
}

void enemyBoss2::update(float) { stepFacingHero(boss::kPauseSteps); }

int enemyBoss2::calculateDistance() { return bandOf(kBands); }

void enemyBoss2::playZhunbei() { playReady(false); }
void enemyBoss2::playMove() { playRun(false); }

void enemyBoss2::LongDistanceConduct() {
  if (state == ENEMY_JUMP) return;
  teleport();
}

void enemyBoss2::ShortDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {4, true, &enemyBoss2::playKan4, boss::kLunge},
      {8, true, &enemyBoss2::playKan2, boss::kLunge},
      {10, true, &enemyBoss2::moveJump, 0},
  }};
  if (state == ENEMY_JUMP) return;
  srand48(mb::gameTime());
  // Draws 1 to 4 give kan4, 5 to 8 kan2, and 9 or 10 a jump.
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void enemyBoss2::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {2, false, &enemyBoss2::playKan3, 0},
      {4, true, &enemyBoss2::playKan4, boss::kLunge},
      {5, true, &enemyBoss2::moveJump, 0},
  }};
  // This check must come before stopMoving, or a hero coming close would halt the boss in
  // mid-jump.
  if (state == ENEMY_JUMP) return;
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 5 + 1));
}

void enemyBoss2::getHurt(int damage, int hurtType) {
  // The three entries are the same, so the kind of hit makes no difference to the flinch.
  static constexpr Reactions kReactions = {&enemyBoss2::playJiZhong, &enemyBoss2::playJiZhong,
                                           &enemyBoss2::playJiZhong};
  hp -= damage;
  if (!settleHit(boss::kBloodBonus)) return;
  const bool shrugged = lrand48() % 2 == 1;
  if (state == ENEMY_ATTACK || shrugged) return;
  react(kReactions, hurtType);
}
