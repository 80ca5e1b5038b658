// The end panels, the souls they bank, the tollgates they open, the pause overlay and the
// ways out of a battle.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/Global.h"
#include "game/battle/BattleTables.h"
#include "game/battle/StarRating.h"
#include "game/hero/Hero.h"

using namespace battletest;

namespace {
// These must match the layout paths the battle loads, since panels are found by comparing the two.
constexpr const char* kWinPanel = "GameWin_1/GameWin_1.ExportJson";
constexpr const char* kDefeatPanel = "GameOver_1/GameOver_1.ExportJson";
constexpr const char* kPausePanel = "PauseScene_1/PauseScene_1.ExportJson";
}  // namespace

TEST(StarRating, ScoresAndStars) {
  EXPECT_EQ(starsFor(1.0f, 20), 2);             // 2.0 + 0.5
  EXPECT_EQ(starsFor(140.0f / 200.0f, 40), 3);  // exactly 0.7 and exactly 40
  EXPECT_EQ(starsFor(59.0f / 200.0f, 59), 1);   // 0 + 1.5
  EXPECT_EQ(starsFor(0.5f, 40), 3);             // 1.5 + 1.5
  EXPECT_EQ(starsFor(0.3f, 40), 2);             // 1.0 + 1.5
  EXPECT_EQ(starsFor(0.29f, 60), 2);            // 0 + 2.0
  EXPECT_EQ(starsFor(0.69f, 19), 1);            // 1.5 + 0
  EXPECT_EQ(starsFor(1.0f, 60), 3);
  EXPECT_FLOAT_EQ(lifeScore(0.5f), 1.5f);
  EXPECT_FLOAT_EQ(lifeScore(0.4999f), 1.0f);
  EXPECT_FLOAT_EQ(comboScore(39), 0.5f);
  EXPECT_FLOAT_EQ(comboScore(60), 2.0f);
  EXPECT_FLOAT_EQ(comboScore(19), 0.0f);
}

class BattleEnd : public BattleTest {
 protected:
  // Starts a battle that changes only when the test changes it. Without the spawn timers no enemy
  // alters the counts, and without the hero's blood timer his hp stays as set. Other timers go on,
  // so the battle still notices by itself that it is won or lost.
  GameScene* battleOn(int tollgate) {
    startBattle(tollgate);
    battle->unschedule("battle.addEnemy");
    battle->unschedule("battle.addBoss");
    battle->hero->unschedule(Hero::kBloodReduceTimer);
    return battle;
  }
  // Counts as not shown when the panel has no such star.
  bool starShown(const char* name) {
    auto* star = mb::findWidgetAs<mb::ImageView>(panel(kWinPanel), name);
    return star && star->isVisible();
  }
  std::string label(const char* name) {
    auto* l = mb::findWidgetAs<mb::LabelAtlas>(panel(kWinPanel), name);
    return l ? l->getStringValue() : "";
  }
  // Lets the scene change and its transition run out.
  void settle() { run(60); }
  // The class name of the running scene's layer, or empty when nothing runs.
  std::string runningLayer() {
    mb::Scene* scene = mb::Director::shared().getRunningScene();
    return scene ? scene->layerClassName() : "";
  }
};

TEST_F(BattleEnd, AWinBanksTheSoulsOnceAndOpensTheNextTollgateOnDisk) {
  battleOn(1);
  Global::init()->heroSoul = 100;
  battle->soulNum = 37;
  // The table starts at index 0 for tollgate 1. With all enemies spawned and none alive, the
  // battle finds itself won without a direct call to showGameWin.
  battle->spawnedEnemyNum = enemyTotalNum[0];
  battle->aliveEnemyNum = 0;
  // Despite its name this returns true while the tollgate is still locked; the win below stores
  // the lock flag as false.
  ASSERT_TRUE(Global::init()->isTollgateUnLock(2));
  run(121);
  ASSERT_EQ(countPanels(kWinPanel), 1);
  EXPECT_EQ(Global::init()->heroSoul, 137);
  EXPECT_EQ(storedInt("heroSoul", -1), 137);
  // The fallback is true, so a flag that was never written would fail the check.
  EXPECT_FALSE(storedBool("isTollgateLock2", true));
  EXPECT_EQ(hostEvents().back(), "Game Over 7");
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"music/GameWin.mp3"});
  // The win condition still holds during these frames, so a check that did not stop after the
  // first win would bank the souls or send the event again.
  run(300);
  EXPECT_EQ(Global::init()->heroSoul, 137) << "banked once";
  EXPECT_EQ(storedInt("heroSoul", -1), 137);
  int gameOvers = 0;
  for (const std::string& e : hostEvents()) gameOvers += e == "Game Over 7";
  EXPECT_EQ(gameOvers, 1);
}

TEST_F(BattleEnd, TheWinPanelShowsTheCountsAndTheStars) {
  struct Case {
    int hp, combo, stars;
  };
  // With 200 as full life, the cases score 2.0 + 0.5, 2.0 + 1.5 and 0 + 1.5, which gives two,
  // three and one stars.
  for (const Case& c : {Case{200, 20, 2}, Case{140, 40, 3}, Case{59, 59, 1}}) {
    battleOn(4);
    battle->hero->hp = c.hp;
    battle->maxComboNum = c.combo;
    battle->spawnedEnemyNum = 8;
    battle->soulNum = 55;
    battle->showGameWin(2.0f);
    EXPECT_EQ(label("enemyKillNum"), "8");
    EXPECT_EQ(label("maxComboNum"), std::to_string(c.combo));
    EXPECT_EQ(label("soulCatchNum"), "55");
    EXPECT_TRUE(starShown("star1"));
    EXPECT_EQ(starShown("star2"), c.stars >= 2) << c.hp << "/" << c.combo;
    EXPECT_EQ(starShown("star3"), c.stars >= 3) << c.hp << "/" << c.combo;
    auto* star1 = mb::findWidgetAs<mb::ImageView>(panel(kWinPanel), "star1");
    auto* star3 = mb::findWidgetAs<mb::ImageView>(panel(kWinPanel), "star3");
    // Right after opening, the stars are ten times too large and the third is still transparent;
    // the actions bring them to normal size and full opacity.
    EXPECT_FLOAT_EQ(star1->getScale(), 10);
    EXPECT_EQ(star3->getOpacity(), 0);
    run(90);
    EXPECT_FLOAT_EQ(star1->getScale(), 1);
    EXPECT_FLOAT_EQ(star3->getScale(), 1) << "a hidden star runs its actions too";
    EXPECT_EQ(star3->getOpacity(), 255);
  }
}

TEST_F(BattleEnd, TheLastTollgateHidesNextAndOpensNothing) {
  battleOn(44);
  battle->showGameWin(2.0f);
  auto* next = mb::findWidgetByName(panel(kWinPanel), "next");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->isVisible());
  // Tollgate 44 has no successor, so not even a key for a 45th may be created.
  EXPECT_FALSE(mb::SettingsStore::shared().contains("isTollgateLock45"));

  // The one before the last still has a successor, which shows that the button is hidden for the
  // last tollgate only.
  battleOn(43);
  battle->showGameWin(2.0f);
  EXPECT_TRUE(mb::findWidgetByName(panel(kWinPanel), "next")->isVisible());
  EXPECT_FALSE(storedBool("isTollgateLock44", true));
}

TEST_F(BattleEnd, ADefeatBanksTheSoulsAndFillsItsBar) {
  battleOn(2);
  Global::init()->heroSoul = 10;
  battle->soulNum = 9;
  // Damage equal to the remaining hp kills the hero, and the battle then reaches the defeat panel
  // on its own.
  battle->hero->getHurt(battle->hero->hp);
  run(121);
  ASSERT_EQ(countPanels(kDefeatPanel), 1);
  EXPECT_EQ(storedInt("heroSoul", -1), 19);
  EXPECT_EQ(hostEvents().back(), "Game Over 7");
  EXPECT_EQ(soundsPlayed().back(), "music/GameOver.MP3");
  EXPECT_TRUE(storedBool("isTollgateLock3", true)) << "a defeat opens nothing";
  mb::LoadingBar* bar = battle->overBloodBar;
  ASSERT_NE(bar, nullptr);
  // From 1 % by 4 a frame: full after 25 frames, then the timer is gone.
  EXPECT_LE(bar->getPercent(), 5);
  // 24 steps give 1 + 24 * 4 = 97, still short of full. The next one would give 101, and the bar
  // ends at 100.
  run(24);
  EXPECT_LT(bar->getPercent(), 100);
  frame();
  EXPECT_FLOAT_EQ(bar->getPercent(), 100);
  EXPECT_FALSE(battle->isScheduled("battle.loseBlood"));
  auto* bg = mb::findWidgetByName(panel(kDefeatPanel), "bg");
  run(120);
  EXPECT_EQ(bg->getOpacity(), 255);
}

TEST_F(BattleEnd, WithSoundOffTheMusicStillStops) {
  Global::init()->soundOn = false;
  battleOn(2);
  // Drops the calls made while the battle started, so the stops counted below come from the two
  // panels alone.
  audio->clearCalls();
  battle->showGameOver(2.0f);
  battle->showGameWin(2.0f);
  EXPECT_TRUE(soundsPlayed().empty());
  int stops = 0;
  for (const mb::AudioCall& call : audio->calls()) stops += call.call == "stopBackgroundMusic";
  // One stop for each panel: the sound setting silences the effects but must not keep the music
  // from being stopped.
  EXPECT_EQ(stops, 2);
}

TEST_F(BattleEnd, RetryAfterADefeatKeepsTheSoulsAndReplaysTheTollgate) {
  battleOn(6);
  Global::init()->heroSoul = 0;
  battle->soulNum = 21;
  battle->showGameOver(2.0f);
  auto* retry = mb::findWidgetAs<mb::Button>(panel(kDefeatPanel), "retry");
  ASSERT_NE(retry, nullptr);
  run(130);  // the buttons have faded in
  tap(centreOf(retry));
  tap(centreOf(retry));  // a second tap does not switch twice
  EXPECT_FALSE(retry->isEnabled());
  settle();
  // The fixture's battle pointer still refers to the old battle, so the new one is asked for and
  // the old pointer is only compared.
  GameScene* replay = GameScene::running();
  ASSERT_NE(replay, nullptr);
  EXPECT_NE(replay, battle);
  EXPECT_EQ(Global::init()->currentTollgate, 6);
  EXPECT_EQ(Global::init()->heroSoul, 21);
  // The new battle counts from zero, while the 21 souls of the lost one are already in the hero's
  // total and on disk.
  EXPECT_EQ(replay->soulNum, 0);
  EXPECT_EQ(storedInt("heroSoul", -1), 21);
}

TEST_F(BattleEnd, NextStartsTheFollowingTollgateDirectly) {
  battleOn(7);
  battle->showGameWin(2.0f);
  auto* next = mb::findWidgetAs<mb::Button>(panel(kWinPanel), "next");
  tap(centreOf(next));
  // The number changes with the tap itself, before the scene is switched, because the new battle
  // is built from it.
  EXPECT_EQ(Global::init()->currentTollgate, 8);
  frame();
  auto* fade = dynamic_cast<mb::TransitionFade*>(mb::Director::shared().getRunningScene());
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->duration(), 0.5f);
  settle();
  EXPECT_EQ(runningLayer(), "GameScene");
  // The background set is derived from the tollgate number, so it shows that the new battle was
  // built for 8.
  EXPECT_EQ(GameScene::running()->mapIndex, mapIndexFor(8));
}

TEST_F(BattleEnd, MenuOnAnEndPanelGoesToTheAttributeScreen) {
  battleOn(3);
  battle->showGameWin(2.0f);
  // Leaves only the calls caused by the tap, so the first entry shows that the effects are stopped
  // before any other audio call.
  audio->clearCalls();
  tap(centreOf(mb::findWidgetByName(panel(kWinPanel), "menu")));
  EXPECT_EQ(audio->calls().front().call, "stopAllEffects");
  settle();
  EXPECT_EQ(runningLayer(), "AttributeScene");
}

TEST_F(BattleEnd, PauseFreezesTheBattleWhileItsButtonsStillWork) {
  battleOn(2);
  // battleOn took this timer away; it is put back so that there is something for the pause to
  // stop.
  battle->schedule("battle.addEnemy", 2.0f, [this](float dt) { battle->addEnemy(dt); });
  Hero* hero = battle->hero;
  auto* pause = mb::findWidgetByName(battle, "pauseButton");
  ASSERT_NE(pause, nullptr);
  tap(centreOf(pause));
  EXPECT_TRUE(mb::Director::shared().isPaused());
  EXPECT_EQ(countPanels(kPausePanel), 1);
  EXPECT_EQ(hostEvents().back(), "Pause 5");
  // The pause button can still be hit under the overlay, and the second tap must not open another
  // one.
  tap(centreOf(pause));
  EXPECT_EQ(countPanels(kPausePanel), 1) << "one overlay at a time";

  const int hp = hero->hp;
  const float y = hero->getPositionY();
  // Enough frames for several 2 second intervals, so an enemy would have appeared if the timer
  // were still running.
  run(300);
  EXPECT_EQ(battle->spawnedEnemyNum, 0) << "no timer runs while paused";
  EXPECT_EQ(hero->hp, hp);
  EXPECT_FLOAT_EQ(hero->getPositionY(), y) << "nor the physics step";

  tap(centreOf(mb::findWidgetByName(panel(kPausePanel), "resume")));
  EXPECT_FALSE(mb::Director::shared().isPaused());
  EXPECT_EQ(countPanels(kPausePanel), 0);
  EXPECT_EQ(battle->pauseLayer, nullptr);
  EXPECT_EQ(hostEvents().back(), "Resume 6");
  // Long enough for one interval of the spawn timer but not for two, hence exactly one enemy.
  run(130);
  EXPECT_EQ(battle->spawnedEnemyNum, 1) << "the battle goes on";
}

TEST_F(BattleEnd, LeavingThroughThePauseMenuBanksNothing) {
  battleOn(5);
  Global::init()->heroSoul = 40;
  battle->soulNum = 99;
  tap(centreOf(mb::findWidgetByName(battle, "pauseButton")));
  tap(centreOf(mb::findWidgetByName(panel(kPausePanel), "menu")));
  // The pause has to be lifted on the way out, since the transition needs a running director to
  // advance.
  EXPECT_FALSE(mb::Director::shared().isPaused());
  frame();
  auto* fade = dynamic_cast<mb::TransitionFade*>(mb::Director::shared().getRunningScene());
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->duration(), 0.4f);
  settle();
  EXPECT_EQ(runningLayer(), "AttributeScene");
  EXPECT_EQ(Global::init()->heroSoul, 40);
  // The fallback equals the expected value on purpose: leaving may write nothing at all, but a
  // stored total that includes the 99 would fail.
  EXPECT_EQ(storedInt("heroSoul", 40), 40);
  // The whole record is searched, as the event must not be sent at any point of leaving.
  for (const std::string& e : hostEvents()) EXPECT_NE(e, "Game Over 7");
}
