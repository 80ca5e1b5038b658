/*
 * Drives an enemy that closes in by vanishing instead of running. The band conducts start a
 * movement and the frame step waits for its end: a vanish leads into a slash at the hero's x, a
 * death into removal, anything else into a rest.
 */
#include "game/enemies/GirlNinja.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "game/hero/Hero.h"

namespace {
constexpr float kArtScale = 1.7f;
constexpr float kPlacementScale = 1.8f;
constexpr BoxFactors kHurtBox{0.6, 0.6};
constexpr int kPauseChoices = 2;  // pauses of 40 or 80 AI steps
constexpr int kPauseStep = 40;
}  // namespace

bool GirlNinja::init() {
  if (!Enemy::init()) return false;
  dressArmature(kArtScale, kArtScale, kPlacementScale, 0.2f, 0.25f);
  takeStrength();
  return true;
}

void GirlNinja::update(float) {
  measureHero();
  if (!armature->getAnimation()->isPlaying()) {
    if (state == ENEMY_DEAD) {
      finishDying();
      return;
    }
    if (state == ENEMY_VANISH) {
      // Back on the hero in the middle of a slash, free to hit at once.
      clearAttack();
      // Must follow clearAttack, which wipes the attack code that tells which slash is running.
      playSlash2();
      setPositionX(std::trunc(hero->getPositionX()));
    } else {
      restAfterAction(kPauseChoices, kPauseStep);
    }
  }
  if (state == ENEMY_DEAD) return;
  // offsetX was measured before any jump to the hero above. At x 500 with the hero at 300 it is
  // 200, so faceRight must become true, her -x side.
  if ((offsetX > 0 && !faceRight) || (offsetX < 0 && faceRight)) turnAround();
}

void GirlNinja::playReady() { playReadyMovement(false); }
void GirlNinja::playMove() { playRun(false); }

void GirlNinja::LongDistanceConduct() { playVanish(); }

void GirlNinja::ShortDistanceConduct() {
  // With her reversed facing both slides carry her away from the hero.
  static constexpr std::array<ConductRow, 2> kDraw = {{
      {8, true, &GirlNinja::playSlash4, 250},
      {10, false, &GirlNinja::playVanish, 0},
  }};
  // Reseeding ties the draw to the clock: 1..8 slashes, 9..10 vanishes.
  srand48(mb::gameTime());
  runConduct(kDraw, static_cast<int>(lrand48() % 10 + 1));
}

void GirlNinja::NearDistanceConduct() {
  static constexpr std::array<ConductRow, 3> kDraw = {{
      {1, false, &GirlNinja::playSlash1, 0},
      {4, false, &GirlNinja::playSlash4, 150},
      {5, false, &GirlNinja::playVanish, 0},
  }};
  stopMoving();
  runConduct(kDraw, static_cast<int>(lrand48() % 5 + 1));
}

mb::Size GirlNinja::getHurtContentSize() { return boxOf(kHurtBox); }

void GirlNinja::getHurt(int damage, int hurtType) {
  static constexpr Reactions kReactions = {&GirlNinja::playHurt, &GirlNinja::playHurt2,
                                           &GirlNinja::playHurt};
  // Lowered first because settleHit judges death by the new hp; false from it means no reaction
  // may start.
  hp -= damage;
  if (settleHit(kBloodBonus)) react(kReactions, hurtType);
}
