// What a first battle shows a new player on top of the rules: the goal under the caption, the
// enemies left, the first-time hints with the player's keys, and the touch controls' looks.
// None of it changes the battle: the looks keep every control where keys and touches find it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BattleFixture.h"
#include "engine/core/Clock.h"

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "game/app/Global.h"
#include "game/app/PlayerChoices.h"
#include "game/battle/BattleGoal.h"
#include "game/battle/BattleHints.h"
#include "game/battle/BattleOverlay.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/CompactControls.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/HitBox.h"
#include "game/hero/Joystick.h"

using namespace battletest;

namespace {

constexpr float kFrame = 1.0f / 60;

struct GoalCase {
  int tollgate;
  const char* text;
  int quota;
};

// Every word comes from the tollgate's spawn row and quota, or from the boss's shown name.
constexpr GoalCase kGoals[] = {
    {1, "Defeat 2 ninjas", 2},    // black ninjas only
    {3, "Defeat 6 ninjas", 6},    // black and dart ninjas: all ninjas
    {10, "Defeat 9 spiders", 9},  // spiders only
    {11, "Defeat 8 ninjas and spiders", 8},
    {9, "Defeat the Crimson Ronin", 0},  // a boss tollgate: the boss's fall wins it
    {29, "Defeat the Iron Abbot", 0},
    {44, "Defeat the Moon Shogun", 0},
};

TEST(BattleGoalWords, ComeFromTheTollgatesSpawnTable) {
  for (const GoalCase& c : kGoals) {
    const BattleGoal goal = battleGoalFor(c.tollgate);
    EXPECT_EQ(goal.text, c.text) << "tollgate " << c.tollgate;
    EXPECT_EQ(goal.quota, c.quota) << "tollgate " << c.tollgate;
  }
}

TEST(BattleGoalWords, OnlyTheFallenCountAgainstTheQuota) {
  EXPECT_EQ(enemiesLeft(2, 0, 0), 2);
  EXPECT_EQ(enemiesLeft(2, 2, 2), 2) << "two on stage, none beaten";
  EXPECT_EQ(enemiesLeft(2, 2, 1), 1);
  EXPECT_EQ(enemiesLeft(2, 2, 0), 0);
  EXPECT_EQ(enemiesLeft(2, 3, 0), 0) << "never below none";
}

class FirstBattle : public BattleTest {
 protected:
  void TearDown() override {
    playerChoices() = PlayerChoices{};
    BattleTest::TearDown();
  }
  static BattleKeys defaultKeys() {
    BattleKeys keys;
    keys.left = "A";
    keys.right = "D";
    keys.jump = "W";
    keys.attack = "J";
    keys.skills = {"U", "I", "O", "K"};
    return keys;
  }
  void refreshFor(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) battle->overlay->refresh(kFrame, *battle);
  }
  BattleHints* hints() const { return battle->overlay->hints(); }
};

TEST_F(FirstBattle, TheGoalShowsUnderTheCaptionAndTheCountLeftStays) {
  startBattle(1);
  freezeBattleTimers();
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(battle->overlay->goalText(), "Defeat 2 ninjas");
  EXPECT_TRUE(battle->overlay->leftCountShown());
  EXPECT_EQ(battle->overlay->leftCountText(), "Enemies left 2");
  refreshFor(BattleOverlay::kCaptionSeconds + 0.1f);
  EXPECT_FALSE(battle->overlay->captionShown());
  EXPECT_TRUE(battle->overlay->leftCountShown()) << "the count stays as the fight goes";
  battle->spawnedEnemyNum = 1;  // one has come and fallen
  battle->aliveEnemyNum = 0;
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(battle->overlay->leftCountText(), "Enemies left 1");
  battle->spawnedEnemyNum = 2;
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_FALSE(battle->overlay->leftCountShown()) << "none left";
}

TEST_F(FirstBattle, ABossTollgateShowsTheBossAsItsGoalAndNoCount) {
  startBattle(9);
  freezeBattleTimers();
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(battle->overlay->goalText(), "Defeat the Crimson Ronin");
  EXPECT_FALSE(battle->overlay->leftCountShown());
}

TEST_F(FirstBattle, NoComboCountIsDrawnBeforeTheBattlesFirstFrame) {
  Global::init()->currentTollgate = 1;
  mb::RefPtr<mb::Scene> scene(GameScene::createScene());
  ASSERT_TRUE(scene);
  auto* layer = dynamic_cast<GameScene*>(scene->layer());
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->comboPic, nullptr);
  // A scene fading in is drawn before its timers have run once.
  EXPECT_FALSE(layer->comboPic->isVisible());
  EXPECT_FALSE(layer->comboNumLabel->isVisible());
}

TEST_F(FirstBattle, HintsComeOneAtATimeWithThePlayersKeysAndGoOnceDone) {
  playerChoices().keys = defaultKeys();
  startBattle(1);
  freezeBattleTimers();
  battle->hero->unschedule(Hero::kUpdateTimer);
  ASSERT_TRUE(hints()->enabled());
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(hints()->shown(), 0u) << "not over the tollgate's caption";
  refreshFor(BattleHints::kFirstDelay);
  EXPECT_EQ(hints()->shown(), BattleHints::kMove);
  EXPECT_EQ(hints()->shownText(), "Move with A / D, jump with W");

  battle->hero->setState(HERO_JUMP);  // thrown up by a blow: not the player's doing
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(hints()->shown(), BattleHints::kMove);
  battle->hero->setState(HERO_READY);
  battle->joystick->horizontalDirection = Joystick::kRight;
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(hints()->shown(), 0u) << "gone as soon as the player moves";
  EXPECT_EQ(playerChoices().hintsSeen, static_cast<unsigned>(BattleHints::kMove));
  battle->joystick->horizontalDirection = Joystick::kNone;
  refreshFor(BattleHints::kGap + 0.1f);
  EXPECT_EQ(hints()->shown(), BattleHints::kAttack);
  EXPECT_EQ(hints()->shownText(), "J: attack \u2014 press again to chain strokes");

  // A skill used before its hint came: learnt, so it never shows.
  *battle->hero->skillCoolingFor(2) = 0;
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_TRUE(playerChoices().hintsSeen & BattleHints::kSkills);
  EXPECT_EQ(hints()->shown(), BattleHints::kAttack);
}

TEST_F(FirstBattle, SeenHintsAndOlderSavesShowNone) {
  playerChoices().hintsSeen = BattleHints::kMove | BattleHints::kAttack | BattleHints::kSkills;
  startBattle(1);
  freezeBattleTimers();
  refreshFor(BattleHints::kFirstDelay + 1);
  EXPECT_EQ(hints()->shown(), 0u);

  playerChoices().hintsSeen = 0;
  Global::init()->unLockTollgate(3);  // this save has got past the first two
  startBattle(2);
  freezeBattleTimers();
  EXPECT_FALSE(hints()->enabled());
}

TEST_F(FirstBattle, AHintNeverCoversAFighter) {
  startBattle(1);
  freezeBattleTimers();
  refreshFor(BattleHints::kFirstDelay);
  ASSERT_EQ(hints()->shown(), BattleHints::kMove);
  const mb::Rect first = hints()->plate();
  // An enemy leaps into the hint's place from above.
  Enemy* enemy = placeEnemy(1, {first.midX(), first.maxY() + 30});
  battle->overlay->refresh(kFrame, *battle);
  ASSERT_EQ(hints()->shown(), BattleHints::kMove) << "it moves to another place";
  const mb::Rect hurt = hurtBoxAt(enemy->getPosition(), enemy->getHurtContentSize());
  const mb::Rect plate = hints()->plate();
  EXPECT_TRUE(plate.maxY() <= hurt.minY() || plate.minY() >= hurt.maxY() ||
              plate.maxX() <= hurt.minX() || plate.minX() >= hurt.maxX());
  EXPECT_NE(hints()->plate().center().y, first.center().y);
  // Fighters in every place: the hint waits out of sight.
  for (float y : {292.0f, 246.0f, 200.0f}) placeEnemy(1, {400, y});
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_EQ(hints()->shown(), 0u);
}

struct LookCase {
  OnScreenControls choice;
  bool keysInUse;
  CompactControls::Look look;
};
constexpr LookCase kLooks[] = {
    {OnScreenControls::Auto, false, CompactControls::Look::Full},
    {OnScreenControls::Auto, true, CompactControls::Look::Compact},
    {OnScreenControls::Always, true, CompactControls::Look::Full},
    {OnScreenControls::Hidden, false, CompactControls::Look::Hidden},
};

TEST_F(FirstBattle, TheControlsLookFollowsTheChoiceAndTheInputInUse) {
  playerChoices().keys = defaultKeys();
  startBattle(1);
  CompactControls* compact = battle->compactControls;
  ASSERT_NE(compact, nullptr);
  for (const LookCase& c : kLooks) {
    playerChoices().onScreenControls = c.choice;
    playerChoices().keysInUse = c.keysInUse;
    frame();
    EXPECT_EQ(compact->look(), c.look);
    const bool full = c.look == CompactControls::Look::Full;
    EXPECT_EQ(battle->controller->buttonsRoot()->getOpacity(), full ? 255 : 0);
    EXPECT_EQ(battle->joystick->getOpacity(), full ? 255 : 0);
    EXPECT_EQ(compact->isVisible(), c.look == CompactControls::Look::Compact);
    // Drawn or not, every control stays in the tree where keys and touches find it.
    EXPECT_TRUE(battle->controller->buttonFor(1)->isVisibleInTree());
    EXPECT_TRUE(battle->joystick->isVisibleInTree());
  }
  playerChoices().onScreenControls = OnScreenControls::Auto;
  playerChoices().keysInUse = true;
  frame();
  EXPECT_EQ(compact->keyText(ControllerScene::kAttackTag), "J");
  EXPECT_EQ(compact->keyText(3), "O");
  EXPECT_EQ(compact->costText(4), "30");
  // The row stays along the bottom edge, under the floor the fighters stand on.
  for (int tag = 0; tag < 5; ++tag) EXPECT_LE(CompactControls::slotRect(tag).maxY(), 90);
}

TEST_F(FirstBattle, EveryLookPlaysTheSameBattle) {
  auto play = [this](OnScreenControls choice, bool keys) {
    playerChoices().onScreenControls = choice;
    playerChoices().keysInUse = keys;
    srand48(7);
    mb::GameClock::shared().pin(kClockStart);
    startBattle(1);
    // The same fingers in every look: the stick held right, the attack and a skill tapped.
    for (int i = 0; i < 240; ++i) {
      if (i == 10) holdStick({50, 0});
      if (i == 60) releaseStick();
      if (i % 30 == 20) tap(centreOf(battle->controller->buttonFor(0)));
      if (i == 100) tap(centreOf(battle->controller->buttonFor(1)));
      frame();
    }
    nlohmann::json state = battle->toJson();
    releaseStick();
    return state;
  };
  const nlohmann::json full = play(OnScreenControls::Always, false);
  EXPECT_EQ(play(OnScreenControls::Auto, true), full);
  EXPECT_EQ(play(OnScreenControls::Hidden, false), full);
  // The fingers did play: skill 1 was fired and is cooling down.
  EXPECT_LT(full["hero"]["skill1Cooling"].get<double>(), Global::init()->skill1CoolingTime);
}

}  // namespace
