/*
 * Feeds hand-made battle snapshots to BattleTactics and checks the stick and button it orders. The
 * helpers build a plain battle, and a test then changes the one or two values that matter to it. A
 * BattleTactics object remembers missiles and a jump in progress between decide() calls, so calls
 * on one object act as successive frames. A new object or reset() starts without that memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/autoplay/BattleTactics.h"

using namespace mb::autoplay;

namespace {

// A hero standing ready at x 250 facing right, every skill still cooling.
BattleView battleWith(std::initializer_list<EnemyView> enemies) {
  // Cooling counts upward: a skill is ready once its counter reaches the cooling time, so zero
  // means it was just used. With all four at zero, the attack is the only button left to choose.
  BattleView b;
  HeroView h;
  h.x = 250;
  h.y = 135;
  h.state = HeroState::kReady;
  h.faceRight = true;
  h.hp = h.maxHp = 200;
  h.skillCooling = {0, 0, 0, 0};
  b.hero = h;
  b.enemies = enemies;
  return b;
}

// The id gives the enemy's kind, such as kSpider. The default y equals the hero's, so in most
// cases only x decides.
EnemyView enemyAt(float x, int id = 1, int state = 7, float y = 135) {
  EnemyView e;
  e.id = id;
  e.state = state;
  e.hp = e.maxHp = 155;
  e.x = x;
  e.y = y;
  return e;
}

// Holds the default cooling times of 140, 140, 100 and 180 that the skill tests count on.
const ProgressView kProgress;

std::string describe(const BattleOrders& o) {
  return "stick " + std::to_string(static_cast<int>(o.stick)) + " button " +
         std::to_string(static_cast<int>(o.button));
}

// Distances are from the hero at x 250. An enemy at 300 is 50 away and gets slashed; one at 600 is
// 350 away and is walked to. With enemies at 700 and 180, the second is nearer, 70 against 450,
// and lies behind, so the hero turns left.
TEST(BattleTacticsTest, OneFrameDecisions) {
  struct Case {
    const char* what;
    BattleView battle;
    BattleOrders expected;
  };
  // The enemy stands 20 in front, closer than the one a ready hero slashes at, so an empty order
  // here comes from the hero's state and not from the distance.
  BattleView hit = battleWith({enemyAt(270)});
  hit.hero->state = HeroState::kHit;
  BattleView slashing = battleWith({enemyAt(270)});
  slashing.hero->state = HeroState::kSlash;
  BattleView facingLeft = battleWith({enemyAt(400)});
  facingLeft.hero->faceRight = false;
  BattleView airborneClose = battleWith({enemyAt(300)});
  airborneClose.hero->state = HeroState::kAirborne;
  BattleView airborneFar = battleWith({enemyAt(600)});
  airborneFar.hero->state = HeroState::kAirborne;
  BattleView paused = battleWith({enemyAt(270)});
  paused.paused = true;
  BattleView noHero = battleWith({enemyAt(270)});
  noHero.hero.reset();
  Case cases[] = {
      {"no enemy: wait", battleWith({}), {}},
      {"no hero", noHero, {}},
      {"paused", paused, {}},
      {"hit: let go", hit, {}},
      {"far right: walk right", battleWith({enemyAt(600)}), {Stick::Right, Button::None}},
      {"far left: walk left", battleWith({enemyAt(-100)}), {Stick::Left, Button::None}},
      {"close in front: slash", battleWith({enemyAt(300)}), {Stick::None, Button::Attack}},
      {"close behind: turn", battleWith({enemyAt(200)}), {Stick::Left, Button::None}},
      {"facing away from a far enemy: walk to it", facingLeft, {Stick::Right, Button::None}},
      {"still slashing: wait for the stroke to end", slashing, {}},
      {"dead enemies do not count",
       battleWith({enemyAt(260, 1, kEnemyDead), enemyAt(700)}),
       {Stick::Right, Button::None}},
      {"the nearest one counts",
       battleWith({enemyAt(700), enemyAt(180)}),
       {Stick::Left, Button::None}},
      {"airborne and close: air slash", airborneClose, {Stick::None, Button::Attack}},
      {"airborne and far: drift to it", airborneFar, {Stick::Right, Button::None}},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps one case's memory out of the next.
    BattleTactics tactics;
    EXPECT_EQ(tactics.decide(c.battle, kProgress), c.expected)
        << c.what << ": " << describe(tactics.decide(c.battle, kProgress));
  }
}

TEST(BattleTacticsTest, ReadySkillsAreFiredCloseUpInOrderAndTheSwordFromAfar) {
  BattleTactics tactics;
  BattleView close = battleWith({enemyAt(300)});
  close.hero->skillCooling = {140, 140, 100, 180};  // all ready (the default cooling times)
  EXPECT_EQ(tactics.decide(close, kProgress).button, Button::Skill4);
  // One short of 180 is not ready, so the choice falls to the next skill. Close up the order is 4,
  // 2, 1 and then the plain attack.
  close.hero->skillCooling[3] = 179;
  EXPECT_EQ(tactics.decide(close, kProgress).button, Button::Skill2);
  close.hero->skillCooling[1] = 0;
  EXPECT_EQ(tactics.decide(close, kProgress).button, Button::Skill1);
  close.hero->skillCooling[0] = 0;
  EXPECT_EQ(tactics.decide(close, kProgress).button, Button::Attack);  // the sword is for afar

  BattleView far = battleWith({enemyAt(500)});
  // At a distance of 250 only skill 3 is ready, and it is fired standing still.
  far.hero->skillCooling = {0, 0, 100, 0};
  EXPECT_EQ(tactics.decide(far, kProgress), (BattleOrders{Stick::None, Button::Skill3}));
  far.hero->faceRight = false;  // not toward the enemy: walk instead
  EXPECT_EQ(tactics.decide(far, kProgress), (BattleOrders{Stick::Right, Button::None}));
  // A lowered cooling time (a levelled skill) is ready sooner.
  ProgressView levelled;
  levelled.coolingTime[2] = 90;
  far.hero->faceRight = true;
  // A counter of 90 meets the lowered time of 90 but not the default of 100, so the same battle
  // gives two answers below.
  far.hero->skillCooling[2] = 90;
  EXPECT_EQ(tactics.decide(far, levelled).button, Button::Skill3);
  EXPECT_EQ(tactics.decide(far, kProgress).button, Button::None);
}

TEST(BattleTacticsTest, AMissileThrownFromAfarIsJumped) {
  BattleTactics tactics;
  BattleView b = battleWith({enemyAt(650, kDartNinja)});
  EXPECT_EQ(tactics.decide(b, kProgress).stick, Stick::Right);
  // The rise of the count from 0 to 1 is what sets off the jump; the enemy has not moved.
  b.darts = 1;  // a dart is thrown
  EXPECT_EQ(tactics.decide(b, kProgress).stick, Stick::Up);
  // The jump is held for its frames, whatever else happens ...
  b.hero->state = HeroState::kAirborne;
  TacticsTuning tuning;
  // The decision above began the jump, and these calls hold it for jumpFrames more frames.
  for (int i = 0; i < tuning.jumpFrames; ++i)
    EXPECT_EQ(tactics.decide(b, kProgress).stick, Stick::Up) << i;
  // ... then the bot goes on toward the enemy; the same dart is not jumped twice.
  b.hero->state = HeroState::kReady;
  EXPECT_EQ(tactics.decide(b, kProgress).stick, Stick::Right);
  // A new battle forgets the old missiles.
  tactics.reset();
  // The count is still 1, but after reset() it is measured against none and reads as a new throw.
  EXPECT_EQ(tactics.decide(b, kProgress).stick, Stick::Up);
}

TEST(BattleTacticsTest, AnEnemyHangingAboveIsJumpedAt) {
  BattleTactics tactics;
  // The spider is only 40 away across but 265 above the hero, so a slash from the ground is not
  // the first choice.
  BattleView b = battleWith({enemyAt(290, kSpider, 7, 400)});
  EXPECT_EQ(tactics.decide(b, kProgress).stick, Stick::UpRight);
  b.hero->jumpLocked = true;  // just landed: no jump yet, slash
  // A new object has no jump in progress, so the answer depends on jumpLocked alone.
  BattleTactics fresh;
  EXPECT_EQ(fresh.decide(b, kProgress), (BattleOrders{Stick::None, Button::Attack}));
}

TEST(BattleTacticsTest, ButtonsNameTheControllerWidgets) {
  EXPECT_STREQ(widgetOf(Button::Attack), "attack");
  EXPECT_STREQ(widgetOf(Button::Skill1), "skill1Button");
  EXPECT_STREQ(widgetOf(Button::Skill4), "skill4Button");
  // The comparison is by characters, so no button has to give an empty string and not a null
  // pointer.
  EXPECT_STREQ(widgetOf(Button::None), "");
}

}  // namespace
