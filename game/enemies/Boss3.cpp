/*
 * Runs a boss that teleports from afar and lunges or runs at the hero when closer. The frame step
 * shared with other bosses keeps the distance fresh, rests it after a movement and turns it; the
 * conducts here draw from tables.
 */
#include "game/enemies/Boss3.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "game/enemies/BossRules.h"

namespace {
constexpr DistanceBands kBands{false, 3.5, static_cast<double>(1.6f)};
constexpr float kArtScale = 0.8f;
constexpr BoxFactors kHurtBox{0.6, 0.6};
}  // namespace

bool Boss3::init() {
  if (!Enemy::init()) return false;
  dressArmature(-1.0f, kArtScale, kArtScale, 0.4f, 0.25f);
  takeStrength();
  return true;
}

void Boss3::update(float) { stepFacingHero(boss::kPauseSteps); }

int Boss3::calculateDistance() { return bandOf(kBands); }

void Boss3::playReady() { playReadyMovement(false); }
void Boss3::playMove() { playRun(false); }

void Boss3::LongDistanceConduct() { teleport(); }

void Boss3::ShortDistanceConduct() {
  // A draw of 9 or 10 does nothing, not even stop, so the current speed stays. The reseeding makes
  // further steps within the same second draw the same number.
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {4, true, &Boss3::playSlash1, boss::kLunge},
      {8, true, &Boss3::approach, 0},
      {10, false, nullptr, 0},  // stands for this step
  }};
  srand48(mb::gameTime());
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void Boss3::NearDistanceConduct() {
  // Draws 1 and 2 give the short lunge, 3 to 5 the long one.
  static constexpr std::array<ConductRow, 2> kDraw = {{
      {2, true, &Boss3::playSlash4, 150},
      {5, true, &Boss3::playSlash1, 300},
  }};
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 5 + 1));
}

mb::Size Boss3::getHurtContentSize() { return boxOf(kHurtBox); }

void Boss3::getHurt(int damage, int hurtType) {
  static constexpr Reactions kReactions = {&Boss3::playHurt, &Boss3::playHurt2, &Boss3::playHurt};
  hp -= damage;
  if (!settleHit(boss::kBloodBonus)) return;
  const bool shrugged = lrand48() % 2 == 1;
  if (state == ENEMY_ATTACK || shrugged) return;
  react(kReactions, hurtType);
}
