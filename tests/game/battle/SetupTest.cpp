// Building a battle: map sets, music, the counters, the HUD, the timers' cadence and the
// state dump.
#include <gtest/gtest.h>

#include <functional>

#include "BattleFixture.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/Global.h"
#include "game/battle/BattleLayers.h"
#include "game/battle/BattleTables.h"
#include "game/enemies/Enemy.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

using namespace battletest;

namespace {

// Checks what a battle looks like once it has started, and how often its timers fire. This
// function restates the tollgate ranges separately, so the game's own lookup is compared with a
// second source. The table tests need no battle; the others call startBattle themselves, some of
// them repeatedly to get fresh timers. Cadence is measured by firings, which undoes a timer's
// visible effect before each frame and notes the frames where it returns, and expectCadence then
// checks the gaps. The last test follows the state dump from before a battle until after it.
int expectedMapSet(int t) {
  if (t <= 4) return 3;
  if (t <= 11) return 1;
  if (t <= 16) return 3;
  if (t <= 25) return 4;
  if (t <= 33) return 2;
  return 5;
}

bool showsFrame(mb::Sprite* sprite, const std::string& name) {
  return sprite &&
         sprite->getSpriteFrame() == mb::SpriteFrameCache::shared().getSpriteFrameByName(name);
}

}  // namespace

TEST(BattleTables, MapSetsFollowTheTollgateRanges) {
  for (int t = 1; t <= 44; ++t) EXPECT_EQ(mapIndexFor(t), expectedMapSet(t)) << "tollgate " << t;
  // Checked apart from the loop because 45 is past the last tollgate: the game falls back to set
  // 1, whereas expectedMapSet would answer 5.
  EXPECT_EQ(mapIndexFor(45), 1);
}

TEST(BattleTables, KindCountsStopAtTheEndMarker) {
  EXPECT_EQ(kindCountOf(enemyKindTable[0]), 1);
  // Rows count from 0, so row 20 belongs to tollgate 21 and row 4 to tollgate 5.
  EXPECT_EQ(kindCountOf(enemyKindTable[20]), 5);
  EXPECT_EQ(kindCountOf(enemyKindTable[4]), 4);
  // A full row of ten has no end marker, so the count must also stop at the row's length.
  EXPECT_EQ(kindCountOf(EnemyKindRow{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}), 10);
  // Only the ordinary kinds are ever listed; the bosses come from addBoss.
  for (const EnemyKindRow& row : enemyKindTable)
    for (int i = 0; i < kindCountOf(row); ++i)
      EXPECT_TRUE(row[static_cast<size_t>(i)] == 1 || row[static_cast<size_t>(i)] == 2 ||
                  row[static_cast<size_t>(i)] == 3 || row[static_cast<size_t>(i)] == 7 ||
                  row[static_cast<size_t>(i)] == 8);
}

TEST(BattleTables, BossesByTollgate) {
  EXPECT_EQ(bossKindFor(9), 4);
  EXPECT_EQ(bossKindFor(29), 5);
  EXPECT_EQ(bossKindFor(44), 6);
}

TEST(BattleTables, RowsOfBadTollgatesStayInside) {
  EXPECT_EQ(tollgateRow(1), 0);
  EXPECT_EQ(tollgateRow(44), 43);
  // The row is the tollgate less one, held between 0 and 43: 0 would give -1 and becomes 0, 99
  // would give 98 and becomes 43.
  EXPECT_EQ(tollgateRow(0), 0);
  EXPECT_EQ(tollgateRow(99), 43);
}

class BattleSetup : public BattleTest {
 protected:
  std::vector<int> firings(int frames, const std::function<void()>& prepare,
                           const std::function<bool()>& fired);
};

TEST_F(BattleSetup, EveryTollgateDrawsItsMapSetAndPlaysItsMusic) {
  for (int t = 1; t <= 44; ++t) {
    // Forgets the calls of the previous tollgate, so the comparison below sees the music of this
    // battle alone.
    audio->clearCalls();
    startBattle(t);
    ASSERT_NE(battle, nullptr);
    const int set = expectedMapSet(t);
    EXPECT_EQ(battle->mapIndex, set) << t;
    const std::string prefix = "map" + std::to_string(set);
    EXPECT_TRUE(showsFrame(battle->mapLayer4A, prefix + "_4.png")) << t;
    EXPECT_TRUE(showsFrame(battle->mapLayer3B, prefix + "_3.png")) << t;
    EXPECT_TRUE(showsFrame(battle->mapLayer2A, prefix + "_2.png")) << t;
    EXPECT_TRUE(showsFrame(battle->mapLayer1B, prefix + "_1.png")) << t;

    // A boss tollgate changes the music but not the map: 9 still draws set 1.
    const bool boss = t == 9 || t == 29 || t == 44;
    const std::string music =
        boss ? "music/BossBg.MP3" : "music/GameBg" + std::to_string(set) + ".mp3";
    EXPECT_EQ(musicStarted(), std::vector<std::string>{music + " loop=1"}) << t;
  }
}

TEST_F(BattleSetup, NoMusicCallWhenMusicIsOff) {
  Global::init()->musicOn = false;
  audio->clearCalls();
  // Tollgate 9 would otherwise start the boss music, so this covers the special case as well.
  startBattle(9);
  EXPECT_TRUE(musicStarted().empty());
}

TEST_F(BattleSetup, LayersHeroAndControlsArePlacedAsTheBattleNeedsThem) {
  startBattle(1);
  ASSERT_NE(battle->hero, nullptr);
  ASSERT_NE(battle->controller, nullptr);
  ASSERT_NE(battle->joystick, nullptr);
  // One below the foreground layer and the effects at 100, which are therefore drawn over the
  // hero.
  EXPECT_EQ(battle->hero->getLocalZOrder(), 99);
  EXPECT_FLOAT_EQ(battle->hero->getScale(), 0.7f);
  // The controls lie over the whole world (the foreground layers and effects at 100 too)
  // and over the HUD, the joystick over the buttons.
  EXPECT_GT(battle->controller->getLocalZOrder(), BattleLayers::kWorldTop);
  EXPECT_GT(battle->controller->getLocalZOrder(), BattleLayers::kHud);
  EXPECT_EQ(battle->controller->hero, battle->hero);
  EXPECT_EQ(battle->controller->joystick, battle->joystick);
  EXPECT_GT(battle->joystick->getLocalZOrder(), battle->controller->getLocalZOrder());
  EXPECT_EQ(battle->joystick->centerPoint, mb::Vec2(100, 100));
  EXPECT_FLOAT_EQ(battle->joystick->radius, 60);
  EXPECT_EQ(battle->mapLayer1A->getLocalZOrder(), 100);
  EXPECT_EQ(battle->mapLayer2A->getLocalZOrder(), 0);
  for (mb::Sprite* layer :
       {battle->mapLayer4A, battle->mapLayer4B, battle->mapLayer1A, battle->mapLayer1B})
    EXPECT_EQ(layer->getPosition(), mb::Vec2(200, 240));
  // The hero's body is in the battle's world.
  EXPECT_EQ(battle->physicsWorld->bodyOf(battle->hero), battle->hero->getPhysicsBody());
}

TEST_F(BattleSetup, HudWidgetsAreFoundAndShowTheCounts) {
  startBattle(3);
  ASSERT_NE(battle->hpBar, nullptr);
  ASSERT_NE(battle->bloodBar, nullptr);
  ASSERT_NE(battle->heroPortrait, nullptr);
  ASSERT_NE(battle->soulLabel, nullptr);
  ASSERT_NE(battle->comboNumLabel, nullptr);
  ASSERT_NE(battle->comboPic, nullptr);
  EXPECT_EQ(battle->comboPicHome, mb::Vec2(700, 300));
  EXPECT_EQ(battle->soulLabel->getStringValue(), "0");
  EXPECT_EQ(battle->comboNumLabel->getStringValue(), "0");
  EXPECT_EQ(battle->enemyKindNum, 2);
  EXPECT_FALSE(battle->isGameEnd);
}

TEST_F(BattleSetup, EnemyKindNumOfTollgatesOneAndTwentyOne) {
  startBattle(1);
  EXPECT_EQ(battle->enemyKindNum, 1);
  startBattle(21);
  EXPECT_EQ(battle->enemyKindNum, 5);
}

TEST_F(BattleSetup, EntryEventIsSentOnce) {
  startBattle(1);
  // Comparing the whole list proves both that the event came once and that no other event was
  // sent.
  EXPECT_EQ(hostEvents(), std::vector<std::string>{"Enter Game 4"});
}

TEST_F(BattleSetup, TheHeroFallsOntoTheFloorAtNinety) {
  startBattle(1);
  // One second of frames gives the fall time to end.
  run(60);
  // The hero's body is a square of the picture's height at scale 0.7, centred on the node.
  EXPECT_NEAR(battle->hero->getPositionY(), 90 + kHeroPictureH * 0.7f / 2, 0.5f);
}

// The frames (counted from the battle's first) at which `fired` turns true after `prepare`.
std::vector<int> BattleSetup::firings(int frames, const std::function<void()>& prepare,
                                      const std::function<bool()>& fired) {
  std::vector<int> at;
  // Counting starts at 2 because startBattle has already run the first frame.
  for (int f = 2; f <= frames; ++f) {
    // Prepare runs before every frame, so what fired sees afterwards was caused by that single
    // frame.
    prepare();
    frame();
    if (fired()) at.push_back(f);
  }
  return at;
}

// Every period between two firings is the timer's own, in whole frames at 60 per second,
// and the first firing comes within one period.
namespace {
void expectCadence(const std::vector<int>& at, int period, const char* what) {
  // Two firings are the least that give one gap; with fewer, the loop below would check nothing
  // and the test would pass.
  ASSERT_GE(at.size(), 2u) << what;
  EXPECT_LE(at[0], period) << what;
  // At 60 frames per second a period of 0.2 s is 12 frames, so firings at 12, 24 and 36 pass and
  // one at 37 does not.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], period) << what;
}
}  // namespace

TEST_F(BattleSetup, TimersRunAtTheirCadence) {
  startBattle(2);
  Hero* hero = battle->hero;
  hero->unschedule(Hero::kBloodReduceTimer);
  // Half health gives the bars test its 50 percent. The hero's blood timer is stopped first so
  // that the value holds.
  hero->hp = hero->maxHp / 2;

  std::vector<int> bars = firings(
      100, [&] { battle->hpBar->setPercent(0); },
      [&] { return battle->hpBar->getPercent() == 50; });
  expectCadence(bars, 12, "bars and counters every 0.2 s");

  // Each measurement starts a new battle, so its frames are counted from the first one again; the
  // hero pointer must be fetched anew with it.
  startBattle(2);
  hero = battle->hero;
  hero->unschedule(Hero::kBloodReduceTimer);
  hero->hp = hero->maxHp / 2;
  // Half of 200 hp is 100, which calls for the second picture. Loading the first one before each
  // frame makes every refresh visible.
  std::vector<int> portrait = firings(
      200, [&] { battle->heroPortrait->loadTexture("heroPortrait1.png"); },
      [&] { return battle->heroPortrait->textureName() == "heroPortrait2.png"; });
  expectCadence(portrait, 60, "portrait every 1.0 s");

  startBattle(2);
  int spawned = 0;
  // 400 frames leave room for three spawns 120 frames apart, and so for two gaps.
  std::vector<int> spawns = firings(
      400, [&] { spawned = battle->spawnedEnemyNum; },
      [&] { return battle->spawnedEnemyNum > spawned; });
  expectCadence(spawns, 120, "spawner every 2.0 s");

  startBattle(2);
  // No enemies are wanted while the missile passes are timed.
  battle->unschedule("battle.addEnemy");
  std::vector<int> darts = firings(
      100,
      [&] {
        // 900 is beyond the 800 at which darts are dropped. One is added per frame and the list
        // grows until a pass empties it, which marks the firing.
        addDart({battle->hero->getPositionX() + 900, 200});
      },
      [&] { return battle->dartList.empty(); });
  expectCadence(darts, 12, "missile passes every 0.2 s");

  startBattle(2);
  battle->unschedule("battle.addEnemy");
  hero = battle->hero;
  // 60 is a multiple of the melee period of 6 frames, so the count from 2 in firings still matches
  // the timer's phase.
  run(60);  // the hero lands and stands still
  // An enemy held where the hero's (empty) attack box lies: every melee pass prints the two
  // touch lines, though no stroke lands.
  Enemy* enemy = placeEnemy(1, hero->attackBox().origin);
  ASSERT_NE(enemy, nullptr);
  // An enemy that fell or drifted would leave the box, and the touch lines would stop.
  enemy->getBody()->setDynamic(false);
  hero->atkType = 0;
  size_t lines = 0;
  mb::LogCapture log;
  std::vector<int> melee = firings(
      120, [&] { lines = log.count("herpAtkState: 0"); },
      [&] { return log.count("herpAtkState: 0") > lines; });
  expectCadence(melee, 6, "melee every 0.1 s");
}

TEST_F(BattleSetup, BossComesOnceAfterOneSecondOnBossTollgates) {
  for (int t : {9, 29, 44}) {
    startBattle(t);
    battle->unschedule("battle.addEnemy");
    // Together with the frame run by startBattle this makes 59, so the next frame is the 60th and
    // completes the second.
    run(58);
    EXPECT_TRUE(battle->enemyList.empty()) << t;
    frame();
    ASSERT_EQ(battle->enemyList.size(), 1u) << t;
    EXPECT_EQ(battle->enemyList[0]->getId(), bossKindFor(t));
    // A boss appears in enemyList but in neither counter, so it does not use up the tollgate's
    // spawns.
    EXPECT_EQ(battle->spawnedEnemyNum, 0);
    EXPECT_EQ(battle->aliveEnemyNum, 0);
    // Two more seconds would bring further bosses if the timer repeated.
    run(120);
    EXPECT_EQ(battle->enemyList.size(), 1u) << "only one boss, " << t;
  }
}

TEST_F(BattleSetup, StateDumpShowsTheRunningBattleOnly) {
  // Without a battle the entry is present but null, which is also what must come back after the
  // reset at the end.
  EXPECT_TRUE(mb::DumpRegistry::shared().collect()["battle"].is_null());
  startBattle(5);
  placeEnemy(2, {500, 150});
  const nlohmann::json dump = mb::DumpRegistry::shared().collect()["battle"];
  ASSERT_TRUE(dump.is_object());
  EXPECT_EQ(dump["currentTollgate"], 5);
  EXPECT_EQ(dump["mapIndex"], 1);
  EXPECT_EQ(dump["enemyKindNum"], 4);
  // The enemy put there by placeEnemy is counted as spawned and alive, unlike a boss.
  EXPECT_EQ(dump["spawnedEnemyNum"], 1);
  EXPECT_EQ(dump["aliveEnemyNum"], 1);
  EXPECT_EQ(dump["dartList"], 0);
  // A map layer is dumped as its x position alone, here the starting 200.
  EXPECT_EQ(dump["mapLayer1A"], 200);
  EXPECT_TRUE(dump["hero"].is_object());
  EXPECT_TRUE(dump["rocker"].is_object());
  EXPECT_TRUE(dump["controller"].is_object());
  ASSERT_EQ(dump["enemyList"].size(), 1u);
  EXPECT_EQ(dump["enemyList"][0]["id"], 2);
  EXPECT_TRUE(dump["enemyList"][0].contains("movement"));
  // Resetting the director ends the battle, and its entry must not outlive it.
  mb::Director::shared().reset();
  EXPECT_TRUE(mb::DumpRegistry::shared().collect()["battle"].is_null());
}
