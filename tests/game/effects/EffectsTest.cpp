// The effect nodes: each one-shot effect leaves its parent after its life whatever its
// movement does; the lasting ones stay; each is built on the armature its kind names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/effects/Effects.h"
#include "tests/support/EngineFixture.h"

namespace {

// Runs each effect node in a live scene, using small armature data kept beside the test, and
// checks how long it stays attached to its parent. SetUp loads that data before any node is
// created, since a node's create returns null without its armature. The start helper then adds,
// places and plays the node and returns a counted reference, so the test can still inspect a node
// that has removed itself. Lives are given in seconds and turned into frames at 60 per second.
class EffectsTest : public mbtest::EngineTest {
 protected:
  void SetUp() override {
    mb::FileUtils::shared().setContentRoot(MB_SOURCE_DIR "/tests/game/effects/data");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // armatures.
    ASSERT_TRUE(mb::ArmatureDataManager::shared().addArmatureFileInfo("effect/effects.ExportJson"));
    scene = runScene();
  }

  // Adds, places and starts the node as its creators do; the test keeps a reference so the
  // node can be looked at after it has gone.
  mb::RefPtr<mb::Armature> start(mb::Armature* node) {
    // ASSERT_NE cannot be used in a function that returns a value, so a null node yields an empty
    // reference and the callers assert on that.
    EXPECT_NE(node, nullptr);
    if (!node) return {};
    scene->addChild(node, 5);
    node->setPosition({120, 130});
    node->getAnimation()->playWithIndex(0);
    return mb::RefPtr<mb::Armature>(node);
  }
  // Frames of a life at 60 per second.
  static int framesOf(float seconds) { return static_cast<int>(std::lround(seconds * 60)); }

  mb::Scene* scene = nullptr;
};

// The typed suite needs a fixture template; the test body reads the effect class as TypeParam.
template <class T>
class OneShotTest : public EffectsTest {};

// What a one-shot effect must show: its armature's name and its life in seconds.
struct Expect {
  const char* armature;
  float life;
};
// Declared without a body on purpose of lookup by type: an effect added to OneShots needs its own
// specialization, or the test program does not link.
template <class T>
Expect expected();
template <>
Expect expected<SwordLight>() {
  return {"swordLight", 1.5f};
}
template <>
Expect expected<ExplosionHit>() {
  return {"explosionHit", 1.0f};
}
template <>
Expect expected<ExplosionHitHero>() {
  return {"explosionHitHero", 1.0f};
}
template <>
Expect expected<HeroBeenHitEffect>() {
  return {"HeroBeenHitEffect", 1.0f};
}
template <>
Expect expected<JumpUpEffect>() {
  return {"JumpUp", 1.0f};
}
template <>
Expect expected<JumpDownEffect>() {
  return {"JumpDown", 1.0f};
}
template <>
Expect expected<JumpDownSlashEffect>() {
  return {"TiaoXiaKan", 1.0f};
}
template <>
Expect expected<EnemyShowAir>() {
  return {"enemyShowAir", 1.0f};
}
template <>
Expect expected<EnemyShowLand>() {
  return {"enemyShowLand", 2.0f};
}

using OneShots =
    ::testing::Types<SwordLight, ExplosionHit, ExplosionHitHero, HeroBeenHitEffect, JumpUpEffect,
                     JumpDownEffect, JumpDownSlashEffect, EnemyShowAir, EnemyShowLand>;
TYPED_TEST_SUITE(OneShotTest, OneShots);

// The stand-in movements loop: the effect goes at the end of its life all the same.
TYPED_TEST(OneShotTest, LeavesItsParentAfterItsLife) {
  const Expect e = expected<TypeParam>();
  // The this-> is needed because the fixture's base depends on the template parameter, so its
  // members are not found by plain name.
  mb::RefPtr<mb::Armature> node = this->start(TypeParam::create());
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getArmatureName(), e.armature);
  EXPECT_EQ(node->getPosition(), mb::Vec2(120, 130));
  // Two frames short of the end and one frame past it: a life of 1.0 s is 60 frames, so the node
  // is still there after 58 and gone after 61.
  this->frames(this->framesOf(e.life) - 2);
  EXPECT_EQ(node->getParent(), this->scene);
  EXPECT_TRUE(node->getAnimation()->isPlaying());
  this->frames(3);
  // Only the test's reference keeps the node alive now; leaving must also have stopped it and
  // cleared its actions.
  EXPECT_EQ(node->getParent(), nullptr);
  EXPECT_FALSE(node->isRunning());
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(EffectsTest, BloodSplashVariantsPickTheirArmatureAndLastOneSecond) {
  for (int variant = 1; variant <= 6; ++variant) {
    mb::RefPtr<mb::Armature> node = start(EnemyBeenHitBlood::create(variant));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getArmatureName(), "enemyBeenHitBlood" + std::to_string(variant));
    frames(framesOf(1.0f) - 2);
    EXPECT_EQ(node->getParent(), scene);
    frames(3);
    EXPECT_EQ(node->getParent(), nullptr);
  }
}

TEST_F(EffectsTest, SwordLightIsAlwaysTurnedOneToThreeSixtyDegrees) {
  srand48(12345);
  std::set<float> seen;
  for (int i = 0; i < 400; ++i) {
    SwordLight* light = SwordLight::create();
    ASSERT_NE(light, nullptr);
    const float r = light->getRotation();
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 360);
    EXPECT_EQ(r, static_cast<float>(static_cast<int>(r)));  // whole degrees
    seen.insert(r);
  }
  // 400 draws from 360 angles should give about 240 different ones, so more than 100 leaves ample
  // room yet rules out a narrow range.
  EXPECT_GT(seen.size(), 100u);
  // The same seed turns the same way: the draw is the C library's 48-bit generator.
  srand48(99);
  // The remainder is 0 to 359, so adding 1 gives 1 to 360. The match also requires the angle to be
  // the first number that create draws.
  const long draw = lrand48() % 360 + 1;
  srand48(99);
  EXPECT_EQ(SwordLight::create()->getRotation(), static_cast<float>(draw));
}

TEST_F(EffectsTest, EnemyBodyOfEachKind) {
  const char* names[] = {"enemy1", "enemy2", "zhizhu", "BOSS1",
                         "BOSS2",  "BOSS3",  "enemy7", "enemy8"};
  for (int kind = 1; kind <= 8; ++kind) {
    mb::RefPtr<mb::Armature> node = start(EnemyAnimation::create(kind));
    ASSERT_TRUE(node);
    // Kinds count from 1 and the array from 0, so kind 3 must be "zhizhu", the third name.
    EXPECT_EQ(node->getArmatureName(), names[kind - 1]);
  }
  frames(framesOf(5));
  EXPECT_EQ(scene->getChildren().size(), 8u);  // bodies never leave by themselves
}

TEST_F(EffectsTest, EnemyBodyOfAnUnknownKindIsRefused) {
  mb::LogCapture log;
  EXPECT_EQ(EnemyAnimation::create(0), nullptr);
  // 0 and 9 are the nearest values outside the valid kinds 1 to 8.
  EXPECT_EQ(EnemyAnimation::create(9), nullptr);
  EXPECT_TRUE(log.contains("enemyAnim: no enemy kind 9"));
}

TEST_F(EffectsTest, LastingAnimationsStay) {
  mb::RefPtr<mb::Armature> dagger = start(DaggerAnimation::create());
  mb::RefPtr<mb::Armature> boss = start(BossPortraitAnimation::create());
  mb::RefPtr<mb::Armature> silk = start(SpiderSilk::create());
  ASSERT_TRUE(dagger && boss && silk);
  EXPECT_EQ(dagger->getArmatureName(), "daggerAnimation");
  EXPECT_EQ(boss->getArmatureName(), "BossPortraitAnimation");
  EXPECT_EQ(silk->getArmatureName(), "spiderSilk");
  // 300 frames, well beyond the longest one-shot life of 2 s, or 120 frames.
  frames(framesOf(5));
  EXPECT_EQ(dagger->getParent(), scene);
  EXPECT_EQ(boss->getParent(), scene);
  EXPECT_EQ(silk->getParent(), scene);
}

TEST_F(EffectsTest, EffectWhoseParentGoesFirstGoesWithIt) {
  mb::RefPtr<mb::Node> holder(mb::Node::create());
  scene->addChild(holder.get());
  mb::RefPtr<mb::Armature> node(ExplosionHit::create());
  holder->addChild(node.get());
  // The holder leaves before a single frame has run, while the effect is still its child.
  holder->removeFromParent();
  // 90 frames exceed the effect's life of 60, so a removal still pending would have taken place by
  // now.
  frames(framesOf(1.5f));
  EXPECT_EQ(node->getParent(), holder.get());  // nothing ran on the orphan
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(EffectsTest, MissingArmatureYieldsNoNode) {
  // Undoes the load from SetUp, so each create below asks for an armature that is no longer known.
  mb::ArmatureDataManager::shared().removeAll();
  mb::LogCapture log;
  EXPECT_EQ(JumpUpEffect::create(), nullptr);
  EXPECT_EQ(EnemyBeenHitBlood::create(2), nullptr);
  EXPECT_EQ(SpiderSilk::create(), nullptr);
  EXPECT_TRUE(log.contains("JumpUp"));
}

}  // namespace
