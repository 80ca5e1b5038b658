#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/autoplay/GameView.h"

using namespace mb::autoplay;
using nlohmann::json;

namespace {

json battleDump() {
  return json::parse(R"({
    "frame": 321, "scene": "GameScene", "sceneStack": ["GameScene"],
    "battle": {
      "currentTollgate": 7, "spawnedEnemyNum": 4, "aliveEnemyNum": 3, "soulNum": 21,
      "comboNum": 5, "maxComboNum": 12, "isGameEnd": false, "paused": false,
      "dartList": 2, "silkList": 1,
      "hero": {"x": 250.5, "y": 135, "vx": 8, "vy": 0, "state": 3, "faceRight": false,
               "jumpLocked": true, "hp": 150, "maxHp": 200, "blood": 40, "maxBlood": 100,
               "skill1Cooling": 140.0, "skill2Cooling": 12.0, "skill3Cooling": 100.0,
               "skill4Cooling": 0.0},
      "enemyList": [
        {"id": 2, "state": 9, "hp": 100, "maxHp": 135, "x": 400, "y": 135, "faceRight": false},
        {"id": 4, "state": 12, "hp": -3, "maxHp": 800, "x": 100, "y": 170, "faceRight": true}
      ]
    },
    "global": {"currentTollgate": 7, "heroHp": 215, "heroBlood": 110, "heroAtk": 12, "heroSoul": 950,
               "skill1SkillLevel": 3, "xiaKanSkillLevel": 2, "tiaoXiaKanSkillLevel": 4,
               "skill3CoolingTime": 90.0, "comboLock6": false, "comboLock7": false,
               "isTollgateLock": {"2": false, "3": false, "4": true, "5": false}}
  })");
}

TEST(GameViewTest, ReadsTheBattleTheHeroAndTheEnemies) {
  GameView v = readGameView(battleDump());
  EXPECT_EQ(v.frame, 321u);
  EXPECT_EQ(v.scene, "GameScene");
  EXPECT_EQ(v.sceneDepth, 1u);
  ASSERT_TRUE(v.battle);
  const BattleView& b = *v.battle;
  EXPECT_EQ(b.tollgate, 7);
  EXPECT_EQ(b.spawnedEnemyNum, 4);
  EXPECT_EQ(b.soulNum, 21);
  EXPECT_EQ(b.maxComboNum, 12);
  EXPECT_EQ(b.darts, 2);
  EXPECT_EQ(b.silks, 1);
  ASSERT_TRUE(b.hero);
  EXPECT_FLOAT_EQ(b.hero->x, 250.5f);
  EXPECT_EQ(b.hero->state, HeroState::kRun);
  EXPECT_FALSE(b.hero->faceRight);
  EXPECT_TRUE(b.hero->jumpLocked);
  EXPECT_EQ(b.hero->hp, 150);
  EXPECT_FLOAT_EQ(b.hero->skillCooling[1], 12.0f);
  ASSERT_EQ(b.enemies.size(), 2u);
  EXPECT_TRUE(b.enemies[0].alive());
  EXPECT_FALSE(b.enemies[0].isBoss());
  EXPECT_FALSE(b.enemies[0].faceRight);
  EXPECT_FALSE(b.enemies[1].alive());  // dying
  EXPECT_TRUE(b.enemies[1].isBoss());
}

TEST(GameViewTest, ReadsTheProgressWithDefaultsForWhatIsMissing) {
  ProgressView p = readGameView(battleDump()).progress;
  EXPECT_EQ(p.heroHp, 215);
  EXPECT_EQ(p.heroSoul, 950);
  EXPECT_EQ(p.skillLevel[0], 3);
  EXPECT_EQ(p.skillLevel[1], 1);  // missing: the default
  EXPECT_EQ(p.skillLevel[4], 2);  // the down-slash row
  EXPECT_EQ(p.skillLevel[5], 4);
  EXPECT_FLOAT_EQ(p.coolingTime[2], 90.0f);
  EXPECT_FLOAT_EQ(p.coolingTime[3], 180.0f);
  EXPECT_EQ(p.lowestLockedCombo(), 8);
  // 2, 3 and 5 open (4 still locked): the highest open one counts, as on the map.
  EXPECT_EQ(p.highestOpenTollgate(), 5);
}

TEST(GameViewTest, AMenuDumpHasNoBattleAndAnEmptyDumpReadsAsAFreshSave) {
  GameView menu = readGameView(json::parse(R"({"scene": "MapScene", "battle": null,
                                               "sceneStack": ["SkillScene", "LevelUpScene"]})"));
  EXPECT_FALSE(menu.battle);
  EXPECT_EQ(menu.sceneDepth, 2u);
  GameView empty = readGameView(json::object());
  EXPECT_EQ(empty.scene, "");
  EXPECT_EQ(empty.progress.heroHp, 200);
  EXPECT_EQ(empty.progress.highestOpenTollgate(), 1);
  EXPECT_EQ(empty.progress.lowestLockedCombo(), 6);
  // Members of the wrong type are taken as missing.
  GameView odd = readGameView(json::parse(R"({"scene": 5, "global": {"heroSoul": "lots"}})"));
  EXPECT_EQ(odd.scene, "");
  EXPECT_EQ(odd.progress.heroSoul, 0);
}

}  // namespace
