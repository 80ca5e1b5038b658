/*
 * Runs a boss that teleports when the hero is far and otherwise draws between lunging slashes,
 * walking closer and doing nothing. The per-frame step comes from the base class; the tables here
 * set the odds and the reach of each lunge. A hit always costs hp but doesn't always interrupt the
 * boss.
 */
#include "game/enemies/enemyBoss3.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "game/enemies/BossRules.h"

namespace {
constexpr DistanceBands kBands{false, 3.5, static_cast<double>(1.6f)};
constexpr float kArtScale = 0.8f;
constexpr BoxFactors kHurtBox{0.6, 0.6};
}  // namespace

bool enemyBoss3::init() {
  if (!Enemy::init()) return false;
  dressArmature(-1.0f, kArtScale, kArtScale, 0.4f, 0.25f);
  takeStrength();
  return true;
}

void enemyBoss3::update(float) { stepFacingHero(boss::kPauseSteps); }

int enemyBoss3::calculateDistance() { return bandOf(kBands); }

void enemyBoss3::playZhunbei() { playReady(false); }
void enemyBoss3::playMove() { playRun(false); }

void enemyBoss3::LongDistanceConduct() { teleport(); }

void enemyBoss3::ShortDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {4, true, &enemyBoss3::playKan1, boss::kLunge},
      {8, true, &enemyBoss3::approach, 0},
      {10, false, nullptr, 0},  // stands for this step
  }};
  srand48(mb::gameTime());
  // Draws 1 to 4 lunge with kan1, 5 to 8 approach, and 9 or 10 land on the null row, which plays
  // no move.
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void enemyBoss3::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 2> kDraw = {{
      {2, true, &enemyBoss3::playKan4, 150},
      {5, true, &enemyBoss3::playKan1, 300},
  }};
  // Stopping comes before the draw, so it can't cancel the speed of the lunge that follows: 150
  // for draws 1 and 2, 300 for 3 to 5.
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 5 + 1));
}

mb::Size enemyBoss3::getHurtContentSize() { return boxOf(kHurtBox); }

void enemyBoss3::getHurt(int damage, int hurtType) {
  static constexpr Reactions kReactions = {&enemyBoss3::playJiZhong, &enemyBoss3::playJiZhong2,
                                           &enemyBoss3::playJiZhong};
  hp -= damage;
  if (!settleHit(boss::kBloodBonus)) return;
  const bool shrugged = lrand48() % 2 == 1;
  if (state == ENEMY_ATTACK || shrugged) return;
  react(kReactions, hurtType);
}
