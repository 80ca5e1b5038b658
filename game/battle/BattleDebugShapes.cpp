/*
 * Collects coloured rectangles for the debug overlay. A provider registered once looks up the
 * running battle at each call and adds the boxes of the hero, if present, and of each enemy in
 * enemyList. Body boxes come from the physics shapes; an enemy's hurt and attack boxes are worked
 * out from its position, sizes and facing.
 */
#include "game/battle/BattleDebugShapes.h"

#include <string>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"
#include "game/hero/HitBox.h"

namespace {

constexpr mb::Color kBodyColor{80, 220, 120, 255};
constexpr mb::Color kHurtColor{250, 210, 60, 255};
constexpr mb::Color kAttackColor{240, 70, 60, 255};

void addBody(std::vector<mb::DebugShape>& out, const std::string& owner, mb::PhysicsBody* body) {
  if (!body) return;
  mb::Vec2 at = body->getPosition();
  for (const auto& shape : body->getShapes()) {
    mb::Size size = shape->getSize();
    mb::Vec2 scale = shape->getScale();
    mb::Vec2 offset = shape->getOffset();
    float w = size.width * scale.x, h = size.height * scale.y;
    // The offset is scaled like the size, and the rectangle starts at its lowest x and y. A body
    // at x 100 with offset 10, width 40 and scale 0.5 has its centre at 105, width 20 and left
    // edge 95.
    mb::Vec2 centre{at.x + offset.x * scale.x, at.y + offset.y * scale.y};
    out.push_back({"body", owner, {centre.x - w / 2, centre.y - h / 2, w, h}, kBodyColor});
  }
}

}  // namespace

std::vector<mb::DebugShape> battleDebugShapes(const GameScene& battle) {
  std::vector<mb::DebugShape> out;
  if (Hero* hero = battle.hero) {
    addBody(out, "hero", hero->getPhysicsBody());
    out.push_back({"hurt", "hero", hero->hurtBox(), kHurtColor});
    out.push_back({"attack", "hero", hero->attackBox(), kAttackColor});
  }
  for (Enemy* enemy : battle.enemyList) {
    std::string owner = "enemy " + std::to_string(enemy->id);
    addBody(out, owner, enemy->getBody());
    const mb::Vec2 at = enemy->getPosition();
    out.push_back({"hurt", owner, hurtBoxAt(at, enemy->getHurtContentSize()), kHurtColor});
    out.push_back(
        {"attack", owner,
         attackBoxAt(at, enemy->getHurtContentSize(), enemy->getAtkContentSize(), enemy->faceRight),
         kAttackColor});
  }
  return out;
}

void registerBattleDebugShapes() {
  // The initialiser of a function static runs on the first call only, so repeated calls do not add
  // a second provider that would list each box twice.
  static const bool registered = [] {
    mb::DebugOverlay::shared().addProvider([](std::vector<mb::DebugShape>& out) {
      if (GameScene* battle = GameScene::running()) {
        auto shapes = battleDebugShapes(*battle);
        out.insert(out.end(), shapes.begin(), shapes.end());
      }
    });
    return true;
  }();
  (void)registered;
}
