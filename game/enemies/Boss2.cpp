/*
 * Runs a boss that slashes, teleports and jumps, chosen by random draw within a distance band. The
 * shared frame step measures, rests and turns it; the AI step calls the conducts here. Each
 * conduct returns at once during a jump, because the AI step itself does not hold back for that
 * state.
 */
#include "game/enemies/Boss2.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "game/enemies/BossRules.h"

namespace {
// With an armature 200 wide the reach is 140: above 560 is long, above 224 short, anything less
// near.
constexpr DistanceBands kBands{false, 4.0, static_cast<double>(1.6f)};
constexpr float kArtScale = 1.8f;
}  // namespace

bool Boss2::init() {
  if (!Enemy::init()) return false;
  // The art faces +x already.
  dressArmature(kArtScale, kArtScale, kArtScale, 0.4f, 0.25f);
  takeStrength();
  return true;
}

void Boss2::update(float) { stepFacingHero(boss::kPauseSteps); }

int Boss2::calculateDistance() { return bandOf(kBands); }

void Boss2::playReady() { playReadyMovement(false); }
void Boss2::playMove() { playRun(false); }

void Boss2::LongDistanceConduct() {
  if (state == ENEMY_JUMP) return;
  teleport();
}

void Boss2::ShortDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {4, true, &Boss2::playSlash4, boss::kLunge},
      {8, true, &Boss2::playSlash2, boss::kLunge},
      {10, true, &Boss2::moveJump, 0},
  }};
  if (state == ENEMY_JUMP) return;
  srand48(mb::gameTime());
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void Boss2::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {2, false, &Boss2::playSlash3, 0},
      {4, true, &Boss2::playSlash4, boss::kLunge},
      {5, true, &Boss2::moveJump, 0},
  }};
  if (state == ENEMY_JUMP) return;
  // Rows with a false stop flag rely on this stop, so a slash does not slide on with the running
  // speed.
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 5 + 1));
}

void Boss2::getHurt(int damage, int hurtType) {
  static constexpr Reactions kReactions = {&Boss2::playHurt, &Boss2::playHurt, &Boss2::playHurt};
  hp -= damage;
  if (!settleHit(boss::kBloodBonus)) return;
  const bool shrugged = lrand48() % 2 == 1;
  if (state == ENEMY_ATTACK || shrugged) return;
  react(kReactions, hurtType);
}
