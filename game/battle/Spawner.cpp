// Enemy spawning: one enemy every two seconds, dropped from the air at a random place, until
// the tollgate's quota is out; never more than five on the stage. A boss tollgate adds its
// boss one second after the start.
#include <cstdlib>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "game/app/Global.h"
#include "game/battle/BattleTables.h"
#include "game/battle/GameScene.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/HitBox.h"

namespace {

constexpr int kStageCap = 5;
constexpr float kDropY = 170;
// Failed spawns in a row after which the battle gives up: every kind of a tollgate is tried
// well within this many draws when only some are missing.
constexpr int kMaxFailedSpawnsInARow = 5;

std::string kindList(const std::set<int>& kinds) {
  std::string out;
  for (int kind : kinds) out += (out.empty() ? "" : ", ") + std::to_string(kind);
  return out;
}

// x in 1 .. the visible width, so an enemy may appear right at the hero.
float spawnX(float visibleWidth) {
  const long width = static_cast<long>(visibleWidth);
  return static_cast<float>(width > 0 ? lrand48() % width + 1 : 1);
}

}  // namespace

void GameScene::addEnemy(float) {
  Global* global = Global::init();
  const size_t row = static_cast<size_t>(tollgateRow(global->currentTollgate));
  // Without a hero (its content is missing) there is nobody to fight.
  if (!hero || spawnedEnemyNum >= enemyTotalNum[row] || aliveEnemyNum >= kStageCap) return;
  if (enemyKindNum <= 0) return;
  ++spawnedEnemyNum;
  ++aliveEnemyNum;

  // Reseeded from the clock in whole seconds: two spawns in one second draw alike.
  srand48(mb::gameTime());
  const int kind = enemyKindTable[row][static_cast<size_t>(lrand48() % enemyKindNum)];
  Enemy* enemy = makeEnemy ? makeEnemy(kind, hero) : nullptr;
  if (!enemy) {
    // Nobody came: the place is given back, or the tollgate could never be won.
    if (unmadeKinds.insert(kind).second)
      mb::log("-----GameScene::addEnemy(): no enemy of kind %d-----", kind);
    --spawnedEnemyNum;
    --aliveEnemyNum;
    if (++failedSpawnsInARow == kMaxFailedSpawnsInARow)
      mb::Director::shared().stopRun(mb::format(
          "no enemy of tollgate %d could be made in %d tries (kinds missing: %s)",
          global->currentTollgate, kMaxFailedSpawnsInARow, kindList(unmadeKinds).c_str()));
    return;
  }
  failedSpawnsInARow = 0;
  addChild(enemy, 0);
  enemy->playReady();
  enemy->setScale(kFighterScale);
  enemyList.push_back(enemy);
  enemy->setPosition(spawnX(visibleSize.width), kDropY);

  if (EnemyShowAir* cloud = EnemyShowAir::create()) {
    addChild(cloud, 100);
    cloud->setPosition(enemy->getPosition());
    cloud->getAnimation()->playWithIndex(0);
  }
}

void GameScene::addBoss(float) {
  if (!hero) return;
  const int kind = bossKindFor(Global::init()->currentTollgate);
  Enemy* boss = makeEnemy ? makeEnemy(kind, hero) : nullptr;
  if (!boss) {
    mb::log("-----GameScene::addBoss(): no boss of kind %d-----", kind);
    // The boss comes once; without it the tollgate can never be won.
    mb::Director::shared().stopRun(mb::format("the boss of tollgate %d (kind %d) could not be made",
                                              Global::init()->currentTollgate, kind));
    return;
  }
  addChild(boss, 0);
  boss->playReady();
  boss->setScale(kFighterScale);
  enemyList.push_back(boss);
  boss->setPosition(spawnX(visibleSize.width), kDropY);

  if (EnemyShowAir* cloud = EnemyShowAir::create()) {
    addChild(cloud, 100);
    cloud->setPosition(boss->getPosition());
    cloud->getAnimation()->playWithIndex(0);
  }
}
