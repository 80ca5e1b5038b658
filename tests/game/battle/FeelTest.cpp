// How hits and the battle's state are shown beyond the rules: flashes, the view shake and
// its switch, sparks by damage, the tollgate caption, the boss bar, the blood warning and
// the combo count's first appearance. None of it may touch the game's random draws.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BattleFixture.h"
#include "engine/armature/Armature.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/Global.h"
#include "game/app/PlayerChoices.h"
#include "game/battle/BattleOverlay.h"
#include "game/battle/HitFeel.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"
#include "tests/support/RecordingRenderer.h"

using namespace battletest;

namespace {

constexpr float kFrame = 1.0f / 60;

class Feel : public BattleTest {
 protected:
  // The battle has to start first, since it creates the hero. Stopping the hero's two timers as
  // well leaves the battle's passes to the test's own calls, while run() still advances the
  // armatures.
  void SetUp() override {
    BattleTest::SetUp();
    startBattle(1);
    freezeBattleTimers();
    hero = battle->hero;
    hero->unschedule(Hero::kUpdateTimer);
    hero->unschedule(Hero::kBloodReduceTimer);
  }
  void TearDown() override {
    // Choices are put back to their defaults, so a test that turns the shake off cannot affect the
    // next one.
    playerChoices() = PlayerChoices{};
    BattleTest::TearDown();
  }
  // Puts the hero into the given stroke and runs the hit pass once. It only lands if an enemy
  // already stands within reach, so call enemyOnHero() first.
  void strike(int atkType) {
    hero->setState(HERO_ATTACK);
    hero->atkType = atkType;
    battle->CollisionDetection(0.1f);
  }
  // Standing exactly on the hero makes the two overlap, so a stroke by either side can land.
  Enemy* enemyOnHero(int kind = 1) { return placeEnemy(kind, hero->getPosition()); }
  // The largest spark on the layer.
  float biggestSpark() const {
    // The result is 0 when there is no spark, so a stroke that missed fails the comparisons made
    // with it.
    float scale = 0;
    for (mb::Node* child : battle->getChildren())
      if (dynamic_cast<SwordLight*>(child)) scale = std::max(scale, child->getScaleX());
    return scale;
  }
  Hero* hero = nullptr;
};

struct StrokeCase {
  int atkType;
  bool shakes;
};

class FeelStrokes : public Feel, public testing::WithParamInterface<StrokeCase> {};

TEST_P(FeelStrokes, AStrokeFlashesItsEnemyAndOnlyHeavyOnesShakeTheView) {
  const StrokeCase c = GetParam();
  Enemy* enemy = enemyOnHero();
  enemy->hp = 100000;  // no kill: the plain struck flash
  strike(c.atkType);
  const mb::Color lit = enemy->armature->currentFlash();
  EXPECT_GT(lit.a, 0);
  EXPECT_EQ(lit.r, 255);
  EXPECT_EQ(lit.g, 255);
  EXPECT_LT(lit.a, 255);  // a kill's flash is the strongest
  // The shake is checked after one step of HitFeel, once it has had a frame to move the view.
  battle->feel->step(kFrame);
  EXPECT_EQ(battle->feel->shaking(), c.shakes);
  if (c.shakes) {
    const mb::Vec2 off = battle->feel->viewOffset();
    EXPECT_GT(std::abs(off.x) + std::abs(off.y), 0.0f);
    EXPECT_LE(std::abs(off.x), HitFeel::kShakePoints);
  }
  // The shake dies away within its time and leaves the view where it was.
  for (int i = 0; i < 30; ++i) battle->feel->step(kFrame);
  // Thirty steps of 1/60 s make half a second. The offset must then be exactly zero, because any
  // remainder would leave the view displaced.
  EXPECT_FALSE(battle->feel->shaking());
  EXPECT_EQ(battle->feel->viewOffset(), mb::Vec2());
}

INSTANTIATE_TEST_SUITE_P(Strokes, FeelStrokes,
                         testing::Values(StrokeCase{2, false},    // a plain combo stroke
                                         StrokeCase{10, false},   // a flinching combo stroke
                                         StrokeCase{12, true},    // the combo's knock-up
                                         StrokeCase{14, true},    // the down slash
                                         StrokeCase{15, true},    // the jump-down slash
                                         StrokeCase{16, true},    // skill 1
                                         StrokeCase{19, true}));  // skill 4

TEST_F(Feel, TheScreenShakeChoiceOffKeepsTheViewStill) {
  playerChoices().screenShake = false;
  Enemy* enemy = enemyOnHero();
  enemy->hp = 100000;
  // Stroke 12 is one that shakes the view by default, so stillness here can only come from the
  // choice.
  strike(12);
  battle->feel->step(kFrame);
  EXPECT_FALSE(battle->feel->shaking());
  EXPECT_EQ(battle->feel->viewOffset(), mb::Vec2());
  EXPECT_GT(enemy->armature->currentFlash().a, 0);  // the flash stays: it is not a shake
}

TEST_F(Feel, AKillFlashesBrighterAndTheFlashFadesWithTheArmaturesFrames) {
  Enemy* enemy = enemyOnHero();
  // One hit point lets the plain stroke 2 kill. That stroke does not shake the view by itself, so
  // the shake expected below comes from the kill.
  enemy->hp = 1;
  strike(2);
  ASSERT_EQ(enemy->state, ENEMY_DEAD);
  EXPECT_EQ(enemy->armature->currentFlash().a, 255);
  battle->feel->step(kFrame);
  EXPECT_TRUE(battle->feel->shaking());  // a kill shakes too
  // The flash fades with the director's frames and not with HitFeel's steps, so real frames are
  // run: partly faded after 5, gone after 35.
  run(5);
  const int fading = enemy->armature->currentFlash().a;
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 255);
  run(30);
  EXPECT_EQ(enemy->armature->currentFlash().a, 0);
}

TEST_F(Feel, TheStruckHeroFlashesRed) {
  Enemy* enemy = enemyOnHero();
  // The enemy is made the attacker, and strike() is avoided because it would put the hero into an
  // attack.
  enemy->atkKind = 1;
  battle->CollisionDetection(0.1f);
  const mb::Color lit = hero->armature->currentFlash();
  EXPECT_GT(lit.a, 0);
  EXPECT_EQ(lit.r, 255);
  EXPECT_LT(lit.g, 100);
}

TEST_F(Feel, AFlashedArmatureDrawsEveryQuadWithTheFlash) {
  Enemy* enemy = enemyOnHero();
  enemy->hp = 100000;
  mbtest::RecordingRenderer before;
  enemy->armature->visit(before, mb::Transform::identity(), 1.0f);
  // Without this check, the loops over the quads would pass even if nothing was drawn.
  ASSERT_FALSE(before.quads.empty());
  for (const mb::Quad& q : before.quads) EXPECT_EQ(q.flash.a, 0);
  strike(2);
  mbtest::RecordingRenderer after;
  enemy->armature->visit(after, mb::Transform::identity(), 1.0f);
  // The flash changes the quads already drawn and adds none, so both counts must match.
  ASSERT_EQ(after.quads.size(), before.quads.size());
  for (const mb::Quad& q : after.quads) EXPECT_GT(q.flash.a, 0);
}

TEST_F(Feel, SparksGrowWithTheStrokesDamage) {
  // Equal values give the normal size. 22 against 10 gives more than 1.4, and 1000 against 10
  // stays within the cap of 1.6.
  EXPECT_FLOAT_EQ(HitFeel::sparkScale(10, 10), 1.0f);
  EXPECT_GT(HitFeel::sparkScale(22, 10), 1.4f);
  EXPECT_LE(HitFeel::sparkScale(1000, 10), 1.6f);
  Enemy* enemy = enemyOnHero();
  enemy->hp = 100000;
  strike(2);
  const float plain = biggestSpark();
  // The loop runs over a copy, because removeFromParent changes the child list being walked. The
  // old sparks must go, or biggestSpark() could still measure the first stroke.
  for (mb::Node* child : std::vector<mb::Node*>(battle->getChildren()))
    if (dynamic_cast<SwordLight*>(child)) child->removeFromParent();
  // The first stroke marks the enemy as already hurt; clearing the mark lets the second one land.
  enemy->setAlreadyBeHurt(false);
  strike(12);
  EXPECT_GT(biggestSpark(), plain * 1.3f);
}

TEST_F(Feel, WhatOnlyShowsDrawsNothingFromTheGamesGenerator) {
  Enemy* enemy = enemyOnHero();
  enemy->hp = 100000;
  srand48(99);
  // Finds the first number drawn after seed 99. The generator is then seeded again, so a single
  // draw inside the loop would make the final lrand48() return a later number of the sequence.
  const long expected = [] {
    srand48(99);
    return lrand48();
  }();
  srand48(99);
  for (int i = 0; i < 40; ++i) {
    battle->feel->step(kFrame);
    battle->overlay->refresh(kFrame, *battle);
  }
  EXPECT_EQ(lrand48(), expected);
}

TEST_F(Feel, TheTollgateCaptionShowsForTwoSeconds) {
  ASSERT_NE(battle->overlay, nullptr);
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_TRUE(battle->overlay->captionShown());
  EXPECT_EQ(battle->overlay->captionText(), "Tollgate 1");
  // With the first refresh this makes 111 frames, or 1.85 s, and the caption is still up. Twelve
  // more make 123 frames, or 2.05 s, just past its two seconds.
  for (int i = 0; i < 110; ++i) battle->overlay->refresh(kFrame, *battle);
  EXPECT_TRUE(battle->overlay->captionShown());
  for (int i = 0; i < 12; ++i) battle->overlay->refresh(kFrame, *battle);
  EXPECT_FALSE(battle->overlay->captionShown());
}

TEST_F(Feel, TheBossBarFollowsTheBossOnStage) {
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_FALSE(battle->overlay->bossBarShown());
  // An ordinary enemy comes first, to show that the bar depends on the kind of enemy and not
  // merely on one being present.
  enemyOnHero(1);
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_FALSE(battle->overlay->bossBarShown()) << "a ninja has no bar";
  Enemy* boss = placeEnemy(4, {600, 200});
  boss->hp = boss->maxHp / 4;
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_TRUE(battle->overlay->bossBarShown());
  EXPECT_FLOAT_EQ(battle->overlay->bossShare(), 0.25f);
  EXPECT_EQ(battle->overlay->bossName(), "Crimson Ronin");
  mbtest::RecordingRenderer drawn;
  battle->overlay->draw(drawn, mb::Transform::identity(), 1.0f);
  ASSERT_EQ(drawn.quads.size(), 3u);  // rim, back, life
  // The distance between the first two corners is the width of a quad. The life quad must be a
  // quarter as wide as the back, matching the share of life left.
  const float full = drawn.quads[1].corners[1].x - drawn.quads[1].corners[0].x;
  const float life = drawn.quads[2].corners[1].x - drawn.quads[2].corners[0].x;
  EXPECT_NEAR(life / full, 0.25f, 1e-4);
}

TEST_F(Feel, TheBloodBarPulsesOnlyWhileTheBloodIsLow) {
  ASSERT_NE(battle->bloodBar, nullptr);
  hero->blood = hero->maxBlood;
  // Starting from full opacity, this catches a dip in any of the 60 frames, not just in the last
  // one.
  int lowest = 255;
  for (int i = 0; i < 60; ++i) {
    battle->overlay->refresh(kFrame, *battle);
    lowest = std::min<int>(lowest, battle->bloodBar->getOpacity());
  }
  EXPECT_EQ(lowest, 255);
  // A fifth of the blood counts as low. Within one second of frames the opacity must swing both
  // below 120 and above 230, so a steady dimmed bar would fail.
  hero->blood = hero->maxBlood / 5;
  int highest = 0;
  for (int i = 0; i < 60; ++i) {
    battle->overlay->refresh(kFrame, *battle);
    lowest = std::min<int>(lowest, battle->bloodBar->getOpacity());
    highest = std::max<int>(highest, battle->bloodBar->getOpacity());
  }
  EXPECT_LT(lowest, 120);
  EXPECT_GT(highest, 230);
}

TEST_F(Feel, TheComboCountAppearsWithTheFirstHit) {
  ASSERT_NE(battle->comboNumLabel, nullptr);
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_FALSE(battle->comboNumLabel->isVisible());
  EXPECT_FALSE(battle->comboPic->isVisible());
  Enemy* enemy = enemyOnHero();
  enemy->hp = 100000;
  strike(2);
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_FALSE(battle->comboNumLabel->isVisible()) << "not before the count shows the hit";
  // HeroStateShow normally runs on a battle timer, which the fixture stopped, so it is called by
  // hand to write the count into the label. The overlay reveals the count only after that.
  battle->HeroStateShow(0.2f);
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_TRUE(battle->comboNumLabel->isVisible());
  EXPECT_TRUE(battle->comboPic->isVisible());
  EXPECT_EQ(battle->comboNumLabel->getStringValue(), "1");
  battle->comboNum = 0;  // a blow resets the chain; the count stays in sight
  battle->overlay->refresh(kFrame, *battle);
  EXPECT_TRUE(battle->comboNumLabel->isVisible());
}

TEST_F(Feel, AWinKeepsTheBestStarsOfItsTollgate) {
  Global* g = Global::init();
  EXPECT_EQ(g->tollgateStars(5), 0);
  // The lower result is recorded second, to show that it does not replace the 2 already stored.
  g->recordTollgateStars(5, 2);
  g->recordTollgateStars(5, 1);
  // Reading from disk shows that the stars are saved as they are recorded. The fallback of -1
  // could not be mistaken for a star count.
  EXPECT_EQ(storedInt("tollgateStars5", -1), 2);
  g->recordTollgateStars(5, 3);
  EXPECT_EQ(g->tollgateStars(5), 3);
  EXPECT_EQ(storedInt("tollgateStars5", -1), 3);
  // A number out of range must leave no trace: no key in the file, and zero stars when asked.
  g->recordTollgateStars(45, 3);  // no such tollgate
  EXPECT_EQ(storedInt("tollgateStars45", -1), -1);
  EXPECT_EQ(g->tollgateStars(45), 0);
}

}  // namespace
