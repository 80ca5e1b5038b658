/*
 * Builds a silk armature, hands it to the battle, then turns it and starts its flight. The angle
 * is taken from the spider's position while the path starts at `from`, so the two directions can
 * differ a little.
 */
#include "game/enemies/SilkShot.h"

#include <cmath>
#include <numbers>

#include "engine/armature/Armature.h"
#include "game/effects/LastingAnimations.h"
#include "game/enemies/EnemyField.h"
#include "game/enemies/MissileFlight.h"

namespace {
constexpr float kScale = 0.4f;
}  // namespace

// A target level with the spider gives 0 on its right and 180 on its left.
float silkRotation(mb::Vec2 spider, mb::Vec2 target) {
  // atan2 takes the horizontal difference first: a target straight below gives 0, so 90.
  return static_cast<float>(
      std::atan2(spider.x - target.x, spider.y - target.y) * 180.0 / std::numbers::pi + 90.0);
}

mb::Armature* shootSilk(EnemyField& battle, mb::Vec2 from, mb::Vec2 target, mb::Vec2 spider,
                        float distance) {
  SpiderSilk* silk = SpiderSilk::create();
  if (!silk) return nullptr;
  silk->setPosition(from);
  silk->setScale(kScale);
  battle.addSilk(silk);
  silk->setRotation(silkRotation(spider, target));
  silk->runAction(missileFlight(target - from, distance));
  silk->getAnimation()->playWithIndex(0);
  return silk;
}
