/*
 * Puts a dart sprite into the battle and starts two actions that run side by side, the flight and
 * an endless spin. The direction comes from target - from; distance only sets the flight's timing.
 */
#include "game/enemies/Dart.h"

#include "engine/actions/Actions.h"
#include "engine/sprite/Sprite.h"
#include "game/enemies/EnemyField.h"
#include "game/enemies/MissileFlight.h"

namespace {
constexpr float kScale = 0.8f;
constexpr float kSpinSeconds = 0.3f;  // one full turn
}  // namespace

mb::Sprite* throwDart(EnemyField& battle, mb::Vec2 from, mb::Vec2 target, float distance) {
  mb::Sprite* dart = mb::Sprite::createWithSpriteFrameName("darts.png");
  if (!dart) return nullptr;
  dart->setScale(kScale);
  dart->setPosition(from);
  battle.addDart(dart);
  dart->runAction(missileFlight(target - from, distance));
  dart->runAction(mb::RepeatForever::create(mb::RotateBy::create(kSpinSeconds, 360.0f)));
  return dart;
}
