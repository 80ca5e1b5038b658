/*
 * Turns an enemy kind into its armature; a kind outside the table is logged and refused before the
 * kind - 1 lookup.
 */
#include "game/effects/EnemyAnimation.h"

#include "engine/core/Log.h"
#include "game/effects/EffectNode.h"

EnemyAnimation* EnemyAnimation::create(int kind) {
  return mb::makeAutoreleased<EnemyAnimation>(kind);
}

bool EnemyAnimation::init(int kind) {
  if (kind < 1 || kind > static_cast<int>(kArmatures.size())) {
    mb::log("enemyAnim: no enemy kind %d", kind);
    return false;
  }
  return setUpEffectNode(*this, kArmatures[static_cast<size_t>(kind - 1)]);
}
