/*
 * Picks an enemy's armature by its kind, testing the range first because the kind, less one,
 * becomes an array index.
 */
#include "game/effects/enemyAnim.h"

#include "engine/core/Log.h"
#include "game/effects/EffectNode.h"

enemyAnim* enemyAnim::create(int kind) { return mb::makeAutoreleased<enemyAnim>(kind); }

bool enemyAnim::myIntit(int kind) {
  if (kind < 1 || kind > static_cast<int>(kArmatures.size())) {
    mb::log("enemyAnim: no enemy kind %d", kind);
    return false;
  }
  return setUpEffectNode(*this, kArmatures[static_cast<size_t>(kind - 1)]);
}
