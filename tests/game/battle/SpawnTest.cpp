// The spawner: quotas, kinds per tollgate, the cap of five, the clock reseed and the drop.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BattleFixture.h"
#include "engine/core/Clock.h"
#include "game/app/Global.h"
#include "game/battle/BattleTables.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"

using namespace battletest;

// Drives the spawner in a real battle layer, in two ways: by running frames until its own timer
// fires, or by calling addEnemy directly after freezeBattleTimers so that nothing else spawns.
// Since the spawner seeds the random generator from the clock, a test that pins the clock fixes
// the kind and place of the next enemy, which is then read from the back of enemyList. Tests that
// draw many times empty the stage and reset spawnedEnemyNum between draws, so neither cap nor
// quota interferes.
class Spawning : public BattleTest {
 protected:
  // Takes every spawned enemy off the stage again, so the cap never stops a test that only
  // looks at what is drawn.
  void clearStage() {
    // The loop walks a copy, so recycling an enemy may change enemyList without upsetting the
    // iteration.
    for (Enemy* e : std::vector<Enemy*>(battle->enemyList)) e->recycling2();
    // spawnedEnemyNum is left alone, so the quota goes on counting across calls.
    battle->aliveEnemyNum = 0;
  }
};

TEST_F(Spawning, TollgateOneSendsTwoBlackNinjasTwoSecondsApart) {
  startBattle(1);
  std::vector<int> spawnedAt;
  for (int f = 2; f <= 600; ++f) {
    const int before = battle->spawnedEnemyNum;
    frame();
    if (battle->spawnedEnemyNum > before) spawnedAt.push_back(f);
  }
  // Frames 120 and 240 are 2 s and 4 s at 60 frames per second. The remaining 360 frames add
  // nothing, which shows that the quota is two.
  EXPECT_EQ(spawnedAt, (std::vector<int>{120, 240}));
  EXPECT_EQ(battle->spawnedEnemyNum, 2);
  int blackNinjas = 0;
  for (Enemy* e : battle->enemyList) blackNinjas += e->getId() == 1;
  EXPECT_EQ(blackNinjas, static_cast<int>(battle->enemyList.size()));
}

TEST_F(Spawning, EachTollgateDrawsFromItsOwnRowAsTheClockSeedsIt) {
  for (int t : {1, 5, 10, 17, 21, 44}) {
    startBattle(t);
    freezeBattleTimers();
    const EnemyKindRow& row = enemyKindTable[static_cast<size_t>(t - 1)];
    const int kinds = kindCountOf(row);
    for (int second = 0; second < 12; ++second) {
      mb::GameClock::shared().pin(kClockStart + 7 * second);
      // What the spawn must come to: seeded by the clock, the kind, then the place.
      srand48(mb::gameTime());
      // The order of the draws matters: the first number picks a column from 0 to kinds - 1, the
      // second a place from 1 to 800.
      const int kind = row[static_cast<size_t>(lrand48() % kinds)];
      const float x = static_cast<float>(lrand48() % 800 + 1);
      srand48(12345);  // whatever came before, the spawner reseeds
      battle->addEnemy(2.0f);
      ASSERT_FALSE(battle->enemyList.empty());
      Enemy* e = battle->enemyList.back();
      EXPECT_EQ(e->getId(), kind) << "tollgate " << t;
      EXPECT_FLOAT_EQ(e->getPositionX(), x) << "tollgate " << t;
      EXPECT_FLOAT_EQ(e->getPositionY(), 170);
      EXPECT_FLOAT_EQ(e->getScale(), 0.7f);
      clearStage();
      battle->spawnedEnemyNum = 0;
    }
  }
}

TEST_F(Spawning, SpidersOnlyOnTollgateTenAndWhiteNinjasOnFortyFour) {
  for (auto [t, kind] : {std::pair{10, 3}, std::pair{44, 7}}) {
    startBattle(t);
    freezeBattleTimers();
    for (int i = 0; i < 20; ++i) {
      mb::GameClock::shared().pin(kClockStart + i);
      battle->addEnemy(2.0f);
      ASSERT_FALSE(battle->enemyList.empty());
      EXPECT_EQ(battle->enemyList.back()->getId(), kind) << t;
      clearStage();
      battle->spawnedEnemyNum = 0;
    }
  }
}

TEST_F(Spawning, TwoSpawnsInOneSecondDrawAlike) {
  startBattle(21);
  freezeBattleTimers();
  battle->addEnemy(2.0f);
  lrand48();  // other draws in between do not matter: the spawner reseeds
  battle->addEnemy(2.0f);
  ASSERT_EQ(battle->enemyList.size(), 2u);
  EXPECT_EQ(battle->enemyList[0]->getId(), battle->enemyList[1]->getId());
  EXPECT_EQ(battle->enemyList[0]->getPositionX(), battle->enemyList[1]->getPositionX());
}

TEST_F(Spawning, TheSpawnPlaceLiesWithinTheScreen) {
  startBattle(21);
  freezeBattleTimers();
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 300; ++i) {
    // A new second on each pass gives a new seed; with a still clock all 300 places would be the
    // same.
    mb::GameClock::shared().pin(kClockStart + 1000 * i);
    battle->addEnemy(2.0f);
    const float x = battle->enemyList.back()->getPositionX();
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
    clearStage();
    battle->spawnedEnemyNum = 0;
  }
  EXPECT_GE(lowest, 1);
  EXPECT_LE(highest, 800);
  EXPECT_LT(lowest, 100);
  EXPECT_GT(highest, 700);
}

TEST_F(Spawning, NoMoreThanFiveOnTheStage) {
  startBattle(30);
  freezeBattleTimers();
  // Eight calls, five enemies: the last three must leave both counters untouched.
  for (int i = 0; i < 8; ++i) battle->addEnemy(2.0f);
  EXPECT_EQ(battle->aliveEnemyNum, 5);
  EXPECT_EQ(battle->spawnedEnemyNum, 5);
  EXPECT_EQ(battle->enemyList.size(), 5u);
  // One gives its place back: the next tick spawns again.
  --battle->aliveEnemyNum;
  // The first five enemies are still in enemyList here, so it is the counter, not the list, that
  // opens the place.
  battle->addEnemy(2.0f);
  EXPECT_EQ(battle->spawnedEnemyNum, 6);
  EXPECT_EQ(battle->aliveEnemyNum, 5);
}

TEST_F(Spawning, TheQuotaEndsSpawning) {
  startBattle(2);
  freezeBattleTimers();
  for (int i = 0; i < 12; ++i) {
    battle->addEnemy(2.0f);
    clearStage();
  }
  // The table counts from 0, so tollgate 2 is entry 1. The twelve calls must be at least as many
  // as that quota.
  EXPECT_EQ(battle->spawnedEnemyNum, enemyTotalNum[1]);
}

TEST_F(Spawning, EachEnemyArrivesWithACloudAtItsPlace) {
  startBattle(3);
  freezeBattleTimers();
  battle->addEnemy(2.0f);
  Enemy* e = battle->enemyList.back();
  int clouds = 0;
  for (mb::Node* child : battle->getChildren()) {
    if (!dynamic_cast<EnemyShowAir*>(child)) continue;
    ++clouds;
    EXPECT_EQ(child->getPosition(), e->getPosition());
    EXPECT_EQ(child->getLocalZOrder(), 100);
  }
  EXPECT_EQ(clouds, 1);
  EXPECT_EQ(e->getLocalZOrder(), 0);
  EXPECT_EQ(e->state, ENEMY_READY);
}

TEST_F(Spawning, ADroppedEnemyFallsOntoTheFloor) {
  startBattle(1);
  // Counted as in the first test, these 119 frames run from frame 2 to frame 120, when the first
  // enemy appears.
  run(119);
  ASSERT_EQ(battle->enemyList.size(), 1u);
  run(40);
  // An enemy's position is its middle, so at rest it is half the picture height, scaled by 0.7,
  // above the floor at 90.
  EXPECT_NEAR(battle->enemyList[0]->getPositionY(), 90 + kEnemyPictureH * 0.7f / 2, 3);
}
