// The bot's view of the game is read from the running game's objects; it must show exactly
// what the state dump of the same moment shows under the same names. Each view is put back
// into the dump's names and compared member by member with a real dump, frame after frame of
// a battle the bot itself fights (stand-in content, the real battle code and physics).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/StateDump.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/app/Global.h"
#include "game/battle/BattleDump.h"
#include "game/hero/Hero.h"
#include "platform/autoplay/Autoplay.h"
#include "platform/autoplay/GameView.h"
#include "tests/game/battle/BattleFixture.h"
#include "tests/support/GameState.h"

using namespace mb::autoplay;
using nlohmann::json;

namespace {

// The view in the dump's own names: every member it has, under the key the dump gives it.
json heroInDumpTerms(const HeroView& h) {
  json j = {{"x", h.x},
            {"y", h.y},
            {"vx", h.vx},
            {"vy", h.vy},
            {"state", h.state},
            {"faceRight", h.faceRight},
            {"jumpLocked", h.jumpLocked},
            {"hp", h.hp},
            {"maxHp", h.maxHp},
            {"blood", h.blood},
            {"maxBlood", h.maxBlood}};
  for (size_t i = 0; i < h.skillCooling.size(); ++i)
    j["skill" + std::to_string(i + 1) + "Cooling"] = h.skillCooling[i];
  return j;
}

json enemyInDumpTerms(const EnemyView& e) {
  return {{"id", e.id}, {"state", e.state},        {"hp", e.hp}, {"maxHp", e.maxHp}, {"x", e.x},
          {"y", e.y},   {"faceRight", e.faceRight}};
}

json battleInDumpTerms(const std::optional<BattleView>& battle) {
  if (!battle) return json();
  const BattleView& b = *battle;
  json j = {{"currentTollgate", b.tollgate},
            {"spawnedEnemyNum", b.spawnedEnemyNum},
            {"aliveEnemyNum", b.aliveEnemyNum},
            {"soulNum", b.soulNum},
            {"comboNum", b.comboNum},
            {"maxComboNum", b.maxComboNum},
            {"isGameEnd", b.isGameEnd},
            {"paused", b.paused},
            {"dartList", b.darts},
            {"silkList", b.silks}};
  j["hero"] = b.hero ? heroInDumpTerms(*b.hero) : json();
  j["enemyList"] = json::array();
  for (const EnemyView& e : b.enemies) j["enemyList"].push_back(enemyInDumpTerms(e));
  return j;
}

json progressInDumpTerms(const ProgressView& p) {
  json j = {{"currentTollgate", p.currentTollgate},
            {"heroHp", p.heroHp},
            {"heroBlood", p.heroBlood},
            {"heroAtk", p.heroAtk},
            {"heroSoul", p.heroSoul}};
  static const char* const kLevels[] = {"skill1SkillLevel", "skill2SkillLevel",
                                        "skill3SkillLevel", "skill4SkillLevel",
                                        "xiaKanSkillLevel", "tiaoXiaKanSkillLevel"};
  for (size_t i = 0; i < p.skillLevel.size(); ++i) j[kLevels[i]] = p.skillLevel[i];
  for (size_t i = 0; i < p.coolingTime.size(); ++i)
    j["skill" + std::to_string(i + 1) + "CoolingTime"] = p.coolingTime[i];
  for (size_t n = 6; n <= 12; ++n) j["comboLock" + std::to_string(n)] = p.comboLocked[n];
  for (size_t n = 2; n <= ProgressView::kTollgates; ++n)
    j["isTollgateLock"][std::to_string(n)] = p.tollgateLocked[n];
  return j;
}

// Every value of `expected` must be in `actual` and equal (numbers compared as numbers);
// `actual` may hold more keys. The path of the first difference, or "".
std::string firstDifference(const json& expected, const json& actual,
                            const std::string& path = "") {
  if (expected.is_object()) {
    if (!actual.is_object()) return path + " is not an object in the dump";
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return path + "/" + key + " is missing from the dump";
      std::string d = firstDifference(value, actual.at(key), path + "/" + key);
      if (!d.empty()) return d;
    }
    return "";
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return path + ": another length";
    for (size_t i = 0; i < expected.size(); ++i) {
      std::string d = firstDifference(expected[i], actual[i], path + "/" + std::to_string(i));
      if (!d.empty()) return d;
    }
    return "";
  }
  if (expected != actual)
    return path + ": the view reads " + expected.dump() + ", the dump shows " + actual.dump();
  return "";
}

// What the view shows against the dump of the same moment; "" when they agree.
std::string disagreement(const GameView& view, const json& dump) {
  json expected = {{"frame", view.frame},
                   {"scene", view.scene},
                   {"battle", battleInDumpTerms(view.battle)},
                   {"global", progressInDumpTerms(view.progress)}};
  std::string d = firstDifference(expected, dump);
  if (d.empty() && dump["sceneStack"].size() != view.sceneDepth) d = "/sceneStack: another depth";
  return d;
}

class GameViewTest : public battletest::BattleTest {
 protected:
  // The dump as --dump writes it, with the progress section the game registers at start-up.
  static json dumpNow() {
    registerBattleDump();  // done by the first battle's set-up; a test may have none
    json dump = mb::buildStateDump(std::vector<std::string>{"battle"});
    dump["global"] = Global::init()->toJson();
    return dump;
  }
  // Compares the view with the dump of this moment, notes what the battle showed, and lets
  // the bot act on it and the frame run.
  void checkAndRun(Autoplay& bot, int frames) {
    for (int i = 0; i < frames && !HasFailure(); ++i) {
      const GameView view = readGameView();
      ASSERT_EQ(disagreement(view, dumpNow()), "") << "at frame " << view.frame;
      note(view);
      bot.frame();
      frame();
    }
  }
  void note(const GameView& view) {
    if (!view.battle) return;
    const BattleView& b = *view.battle;
    if (b.hero) {
      heroStates.insert(b.hero->state);
      heroXs.insert(b.hero->x);
    }
    for (const EnemyView& e : b.enemies) {
      enemyKinds.insert(e.id);
      if (e.hp < e.maxHp) enemyHurt = true;
    }
    if (b.darts > 0 && b.silks > 0) missilesSeen = true;
    if (b.paused) pausedSeen = true;
    if (b.isGameEnd) endSeen = true;
  }
  std::set<int> heroStates, enemyKinds;
  std::set<float> heroXs;
  bool enemyHurt = false, missilesSeen = false, pausedSeen = false, endSeen = false;
};

TEST_F(GameViewTest, ShowsWhatTheDumpShowsThroughABattleTheBotFights) {
  Global::init()->heroSoul = 321;
  Global::init()->skill2SkillLevel = 3;
  Global::init()->unLockTollgate(2);
  startBattle(2);
  Autoplay bot;
  checkAndRun(bot, 200);
  // A boss and a dart ninja put close to the hero, a dart and a silk in flight.
  const float x = battle->hero->getPositionX();
  placeEnemy(4, {x + 150, 135});
  placeEnemy(2, {x - 200, 135});
  addDart({x + 300, 150});
  addSilk({x - 300, 150});
  checkAndRun(bot, 600);

  mb::Widget* pause = mb::findWidgetByName(battle, "pauseButton");
  ASSERT_NE(pause, nullptr);
  tap(centreOf(pause));
  checkAndRun(bot, 5);  // the bot sees the overlay and resumes

  battle->hero->getHurt(battle->hero->hp);
  checkAndRun(bot, 300);

  EXPECT_GE(heroStates.size(), 3u) << "the hero stood, ran and struck";
  EXPECT_GT(heroXs.size(), 10u) << "the hero moved";
  EXPECT_TRUE(enemyKinds.count(4) && enemyKinds.count(2));
  EXPECT_TRUE(enemyHurt);
  EXPECT_TRUE(missilesSeen);
  EXPECT_TRUE(pausedSeen);
  EXPECT_TRUE(endSeen);
}

TEST_F(GameViewTest, ReadsTheSavedProgressAndWhatFollowsFromIt) {
  Global* global = Global::init();
  global->heroHp = 215;
  global->heroAtk = 12;
  global->heroSoul = 950;
  global->skill1SkillLevel = 3;
  global->downSlashLevel = 2;
  global->jumpDownSlashLevel = 4;
  global->skill3CoolingTime = 90;
  global->comboLock6 = global->comboLock7 = false;
  for (int n : {2, 3, 5}) global->unLockTollgate(n);
  runScene();

  const GameView view = readGameView();
  EXPECT_EQ(disagreement(view, dumpNow()), "");
  EXPECT_FALSE(view.battle);
  const ProgressView& p = view.progress;
  EXPECT_EQ(p.skillLevel[4], 2);  // the down-slash row
  EXPECT_EQ(p.skillLevel[5], 4);
  EXPECT_FLOAT_EQ(p.coolingTime[2], 90.0f);
  EXPECT_EQ(p.lowestLockedCombo(), 8);
  // 2, 3 and 5 open (4 still locked): the highest open one counts, as on the map.
  EXPECT_EQ(p.highestOpenTollgate(), 5);
  EXPECT_EQ(readProgress().heroSoul, 950);
}

TEST_F(GameViewTest, AKnownProgressIsTakenAsItIsAndAPushedSceneCounts) {
  runScene();
  ProgressView known;
  known.heroSoul = 77;
  Global::init()->heroSoul = 5000;
  mb::Director::shared().pushScene(mb::Scene::create());
  frames(1);
  const GameView view = readGameView(known);
  EXPECT_EQ(view.progress.heroSoul, 77);
  EXPECT_EQ(view.sceneDepth, 2u);
  EXPECT_EQ(readGameView().progress.heroSoul, 5000);
  // A fresh save reads as the bot's defaults.
  mbtest::forgetGlobal();
  const ProgressView fresh = readProgress();
  const ProgressView defaults;
  EXPECT_EQ(progressInDumpTerms(fresh), progressInDumpTerms(defaults));
}

}  // namespace
