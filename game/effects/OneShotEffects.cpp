/*
 * Sets up the two one-shot effects that need more than the shared template: one turned at random,
 * one whose armature name ends in a variant number.
 */
#include "game/effects/OneShotEffects.h"

#include <cstdlib>
#include <string>

bool SwordLight::init() {
  if (!OneShotEffect<SwordLight>::init()) return false;
  // Never left unturned: 1..360 degrees.
  setRotation(static_cast<float>(lrand48() % 360 + 1));
  return true;
}

EnemyBeenHitBlood* EnemyBeenHitBlood::create(int variant) {
  return mb::makeAutoreleased<EnemyBeenHitBlood>(variant);
}

bool EnemyBeenHitBlood::init(int variant) {
  if (!setUpEffectNode(*this, "enemyBeenHitBlood" + std::to_string(variant))) return false;
  scheduleEffectRemoval(*this, kLife);
  return true;
}
