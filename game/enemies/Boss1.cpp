/*
 * Runs a boss that draws its moves at random within the distance band the hero is in. The frame
 * step measures the hero and, once a movement has ended, finishes the death or rests; the AI step
 * then picks a conduct from that distance. Turning has its own slower timer, which reads the
 * offset left by the latest frame step.
 */
#include "game/enemies/Boss1.h"

#include <array>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "game/enemies/BossRules.h"

namespace {

// Single-precision factors, as the boss's reach was tuned with them.
constexpr DistanceBands kBands{false, static_cast<double>(1.4f), static_cast<double>(0.6f)};

// Indexed by atkKind, 0 to 6; codes without an attack of this boss have an empty box.
constexpr AttackBoxes kAttackBoxes{{
    {0, 0},
    {0.6, 1},  // kan1
    {0.6, 1},  // kan2
    {1, 1},    // kan3
    {1.2, 1},  // kan4
    {0, 0},
    {0, 0},
}};
constexpr BoxFactors kHurtBox{0.5, 0.5};

constexpr float kLookInterval = 0.4f;

}  // namespace

bool Boss1::init() {
  if (!Enemy::init()) return false;
  dressArmature(-1.0f, 1.0f, 1.0f, 0.2f, 0.25f);
  takeStrength();
  schedule("faceTurn", kLookInterval, [this](float dt) { faceTurn(dt); });
  return true;
}

void Boss1::update(float) {
  measureHero();
  if (armature->getAnimation()->isPlaying()) return;
  if (state == ENEMY_DEAD)
    finishDying();
  else
    restAfterAction(1, boss::kPauseSteps);
}

void Boss1::faceTurn(float) {
  if (state == ENEMY_DEAD) return;
  // With a width of 300, an offsetX of -120 turns the boss right, while -80 lies within the third
  // and changes nothing.
  const float third = getContentSize().width / 3;
  if (offsetX < -third) {
    if (!faceRight) turnAround();
  } else if (offsetX > third && faceRight) {
    turnAround();
  }
}

void Boss1::turnAround() {
  Enemy::turnAround();
  const float half = armature->getContentSize().width / 2;
  // The base turn has already flipped faceRight, so the shift goes toward the new side.
  setPositionX(getPositionX() + (faceRight ? half : -half));
}

int Boss1::calculateDistance() { return bandOf(kBands); }

void Boss1::playReady() { playReadyMovement(false); }
void Boss1::playMove() { playRun(false); }

void Boss1::LongDistanceConduct() { teleport(); }

void Boss1::ShortDistanceConduct() {
  // Draws 1 to 4 give playSlash3, 5 and 6 playSlash4, 7 to 10 a run at the hero.
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {4, true, &Boss1::playSlash3, boss::kLunge},
      {6, true, &Boss1::playSlash4, boss::kLunge},
      {10, false, &Boss1::approach, 0},
  }};
  srand48(mb::gameTime());
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void Boss1::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {1, false, &Boss1::playSlash1, 0},
      {2, false, &Boss1::playSlash2, 0},
      {5, true, &Boss1::playSlash3, boss::kLunge},
  }};
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 5 + 1));
}

mb::Size Boss1::getAtkContentSize() {
  if (atkKind < 0 || atkKind >= static_cast<int>(kAttackBoxes.size())) return {};
  return boxOf(kAttackBoxes[atkKind]);
}

mb::Size Boss1::getHurtContentSize() { return boxOf(kHurtBox); }

void Boss1::getHurt(int damage, int hurtType) {
  static constexpr Reactions kReactions = {&Boss1::playHurt, &Boss1::playHurt2, &Boss1::playHurt2};
  hp -= damage;
  if (!settleHit(boss::kBloodBonus)) return;
  const bool shrugged = lrand48() % 2 == 1;
  // The damage already counts; only the flinch is skipped, so a hit does not break off an attack.
  if (state == ENEMY_ATTACK || shrugged) return;
  react(kReactions, hurtType);
}
