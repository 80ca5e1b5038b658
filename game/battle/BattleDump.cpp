/*
 * Publishes the running battle to the state dump. The registered callback looks the battle up at
 * each dump, so one registration serves later battles too. GameScene::toJson() writes the layer's
 * own counters and asks the hero, the joystick, the controller and each enemy for theirs; a part
 * that is absent comes out as null, so the top-level keys stay the same.
 */
#include "game/battle/BattleDump.h"

#include "engine/automation/StateDump.h"
#include "engine/sprite/Sprite.h"
#include "game/app/Global.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

void registerBattleDump() {
  // The static's initialiser runs on the first call only, so later battles add no second entry.
  static const bool registered = [] {
    mb::DumpRegistry::shared().add("battle", []() -> nlohmann::json {
      GameScene* battle = GameScene::running();
      return battle ? battle->toJson() : nlohmann::json();
    });
    return true;
  }();
  (void)registered;
}

nlohmann::json GameScene::toJson() const {
  nlohmann::json j;
  j["currentTollgate"] = Global::init()->currentTollgate;
  j["mapIndex"] = mapIndex;
  j["spawnedEnemyNum"] = spawnedEnemyNum;
  j["aliveEnemyNum"] = aliveEnemyNum;
  j["enemyKindNum"] = enemyKindNum;
  j["soulNum"] = soulNum;
  j["comboNum"] = comboNum;
  j["maxComboNum"] = maxComboNum;
  j["isGameEnd"] = isGameEnd;
  j["runStep"] = runStep;
  j["paused"] = pauseLayer != nullptr;
  // For these three lists only the length is written, not the items.
  j["dartList"] = dartList.size();
  j["swordFlyList"] = swordFlyList.size();
  j["silkList"] = silkList.size();
  const std::pair<const char*, mb::Sprite*> layers[] = {
      {"mapLayer4A", mapLayer4A}, {"mapLayer4B", mapLayer4B}, {"mapLayer3A", mapLayer3A},
      {"mapLayer3B", mapLayer3B}, {"mapLayer2A", mapLayer2A}, {"mapLayer2B", mapLayer2B},
      {"mapLayer1A", mapLayer1A}, {"mapLayer1B", mapLayer1B}};
  for (const auto& layer : layers)
    j[layer.first] = layer.second ? nlohmann::json(layer.second->getPositionX()) : nlohmann::json();
  j["hero"] = hero ? hero->toJson() : nlohmann::json();
  j["rocker"] = joystick ? joystick->toJson() : nlohmann::json();
  j["controller"] = controller ? controller->toJson() : nlohmann::json();
  // Made an array explicitly: a default json value is null, which is what an empty enemy list
  // would otherwise show.
  nlohmann::json enemies = nlohmann::json::array();
  for (const Enemy* enemy : enemyList) enemies.push_back(enemy->toJson());
  j["enemyList"] = enemies;
  return j;
}
