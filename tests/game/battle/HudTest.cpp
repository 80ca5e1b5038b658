// The head-up display and the hit effects.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "game/effects/OneShotEffects.h"
#include "game/hero/Hero.h"

using namespace battletest;

// Calls the battle's display methods by hand and reads the widgets and effect nodes they leave
// behind. SetUp starts tollgate 1, freezes the battle's timers and stops the hero's blood timer,
// so a refresh happens when a test calls HeroStateShow or HeroPortraitShow. Tests write fields of
// the hero and the battle first, refresh, then compare bars, labels and pictures. Running actions
// still need frames, which run and frame supply. The effect tests find their nodes among the
// battle's children by type.
class Hud : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    startBattle(1);
    freezeBattleTimers();
    hero = battle->hero;
    hero->unschedule(Hero::kBloodReduceTimer);
  }
  Hero* hero = nullptr;
};

TEST_F(Hud, BarsAndSoulFollowTheHero) {
  hero->hp = 50;
  hero->blood = 25;
  battle->soulNum = 123;
  battle->HeroStateShow(0.2f);
  // The two bars have different full values: 50 hp shows as 25 percent, so full is 200, while 25
  // blood shows as 25 percent, so full is 100.
  EXPECT_FLOAT_EQ(battle->hpBar->getPercent(), 25);
  EXPECT_FLOAT_EQ(battle->bloodBar->getPercent(), 25);
  EXPECT_EQ(battle->soulLabel->getStringValue(), "123");
}

TEST_F(Hud, AGrowingComboBouncesThePicture) {
  battle->comboNum = 4;
  battle->HeroStateShow(0.2f);
  EXPECT_EQ(battle->comboNumLabel->getStringValue(), "4");
  EXPECT_EQ(battle->maxComboNum, 4);
  EXPECT_EQ(battle->comboPic->numberOfRunningActions(), 1);
  const mb::Vec2 home = battle->comboPicHome;
  const float width = battle->comboPic->getContentSize().width;
  // The bounce has three legs of 12 frames: left by the picture's own width, a pause there, and
  // the way back. After 36 frames the action must be gone and the picture exactly home.
  run(12);
  EXPECT_NEAR(battle->comboPic->getPositionX(), home.x - width, 0.01f);
  run(12);
  EXPECT_NEAR(battle->comboPic->getPositionX(), home.x - width, 0.01f) << "waits";
  run(12);
  EXPECT_EQ(battle->comboPic->getPosition(), home);
  EXPECT_EQ(battle->comboPic->numberOfRunningActions(), 0);
}

TEST_F(Hud, AComboThatFellAndRoseUnseenDoesNotBounce) {
  battle->comboNum = 12;
  battle->HeroStateShow(0.2f);
  // 40 frames outlast the 36 of the bounce, so an action found below could only come from the
  // second refresh.
  run(40);
  // Reset by a hit and back to 3 before the next refresh.
  battle->comboNum = 0;
  battle->comboNum = 3;
  // Between the two refreshes 12 has turned into 3, which is a fall, although the count has just
  // risen from 0.
  battle->HeroStateShow(0.2f);
  EXPECT_EQ(battle->comboNumLabel->getStringValue(), "3");
  EXPECT_EQ(battle->comboPic->numberOfRunningActions(), 0);
  EXPECT_EQ(battle->maxComboNum, 12);
}

TEST_F(Hud, ABounceRestartsFromWhereThePictureIs) {
  battle->comboNum = 1;
  battle->HeroStateShow(0.2f);
  run(6);
  const mb::Vec2 midway = battle->comboPic->getPosition();
  ASSERT_NE(midway, battle->comboPicHome);
  battle->comboNum = 2;
  battle->HeroStateShow(0.2f);
  EXPECT_EQ(battle->comboPic->numberOfRunningActions(), 1);
  frame();
  // The new bounce starts from the midway point, not from home.
  const float width = battle->comboPic->getContentSize().width;
  const float target = battle->comboPicHome.x - width;
  // One frame covers a twelfth of the way left. With a width of 120, six frames put the picture 60
  // left of home and the next adds 60 / 12 = 5; a start from home would land only 10 left of it.
  EXPECT_NEAR(battle->comboPic->getPositionX(), midway.x + (target - midway.x) / 12, 0.01f);
}

TEST_F(Hud, PortraitThresholds) {
  const struct {
    int hp;
    const char* picture;
  } cases[] = {{200, "heroPortrait1.png"}, {141, "heroPortrait1.png"}, {140, "heroPortrait2.png"},
               {61, "heroPortrait2.png"},  {60, "heroPortrait3.png"},  {1, "heroPortrait3.png"},
               {0, "heroPortrait3.png"},   {-5, "heroPortrait3.png"}};
  // The order matters: 0 and -5 come after 1 hp, so they expect the third picture because it is
  // the one already shown.
  for (const auto& c : cases) {
    hero->hp = c.hp;
    battle->HeroPortraitShow(1.0f);
    EXPECT_EQ(battle->heroPortrait->textureName(), c.picture) << c.hp;
  }
  // A fallen hero keeps the last picture, whichever it was.
  hero->hp = 150;
  battle->HeroPortraitShow(1.0f);
  hero->hp = 0;
  battle->HeroPortraitShow(1.0f);
  EXPECT_EQ(battle->heroPortrait->textureName(), "heroPortrait1.png");
}

TEST_F(Hud, BloodSplashesLeanTowardTheHerosFacing) {
  for (bool faceRight : {true, false}) {
    hero->faceRight = faceRight;
    for (int i = 0; i < 30; ++i) battle->hitBloodEffect({400, 200}, 2 + i % 5);
    // Walks a copy, because removeFromParent changes the child list itself. The removal also keeps
    // the right-facing splashes out of the left-facing round.
    for (mb::Node* child : std::vector<mb::Node*>(battle->getChildren())) {
      auto* blood = dynamic_cast<EnemyBeenHitBlood*>(child);
      if (!blood) continue;
      EXPECT_EQ(child->getLocalZOrder(), 100);
      EXPECT_FLOAT_EQ(blood->getPositionX(), faceRight ? 430 : 370);
      EXPECT_FLOAT_EQ(blood->getScaleX(), faceRight ? 1.4f : -1.4f);
      EXPECT_FLOAT_EQ(blood->getScaleY(), 1.4f);
      EXPECT_GE(blood->getRotation(), -14);
      EXPECT_LE(blood->getRotation(), 15);
      blood->removeFromParent();
    }
  }
}

TEST_F(Hud, SparksComeOneToThreeAroundThePoint) {
  int fewest = 9, most = 0;
  for (int i = 0; i < 40; ++i) {
    battle->hitEnemySwordLightEffects({300, 200});
    int sparks = 0;
    for (mb::Node* child : std::vector<mb::Node*>(battle->getChildren())) {
      if (!dynamic_cast<SwordLight*>(child)) continue;
      ++sparks;
      EXPECT_GE(child->getPositionX(), 300 - 9);
      EXPECT_LE(child->getPositionX(), 300 + 10);
      EXPECT_GE(child->getPositionY(), 200 - 9);
      EXPECT_LE(child->getPositionY(), 200 + 10);
      // Taken off at once, so that the next call counts its own sparks alone.
      child->removeFromParent();
    }
    fewest = std::min(fewest, sparks);
    most = std::max(most, sparks);
  }
  EXPECT_EQ(fewest, 1);
  EXPECT_EQ(most, 3);
}

TEST_F(Hud, HitEffectsScaleAndPlace) {
  battle->hitEnemyExplosionEffects({310, 220});
  battle->hitHeroExplosionEffects({320, 230});
  battle->hitHeroSpecialEffects();
  int seen = 0;
  for (mb::Node* child : battle->getChildren()) {
    if (dynamic_cast<ExplosionHit*>(child)) {
      EXPECT_FLOAT_EQ(child->getScale(), 1.3f);
      EXPECT_EQ(child->getPosition(), mb::Vec2(310, 220));
      ++seen;
    } else if (dynamic_cast<ExplosionHitHero*>(child)) {
      EXPECT_FLOAT_EQ(child->getScale(), 1.4f);
      EXPECT_EQ(child->getPosition(), mb::Vec2(320, 230));
      ++seen;
    } else if (dynamic_cast<HeroBeenHitEffect*>(child)) {
      EXPECT_FLOAT_EQ(child->getScale(), 1.2f);
      EXPECT_EQ(child->getPosition(), hero->getPosition());
      ++seen;
    } else {
      continue;
    }
    // Reached by the three effect types alone, since other children leave through continue.
    EXPECT_EQ(child->getLocalZOrder(), 100);
  }
  EXPECT_EQ(seen, 3);
}
