#pragma once
// A bare running scene with a physics world, the stand-in hero armature, in-memory settings
// and a recording audio backend: enough to stand a hero (and its controls) up without a
// battle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Global.h"
#include "game/hero/Hero.h"
#include "tests/support/EngineFixture.h"

namespace herotest {

inline const std::string kHeroFixtureRoot = MB_SOURCE_DIR "/tests/game/hero/data";
// The stand-in hero picture is 97 x 143 points.
inline constexpr float kHeroW = 97;
inline constexpr float kHeroH = 143;
// Every attack movement of the stand-in lasts 12 frames.
inline constexpr int kAttackFrames = 12;

class HeroTest : public mbtest::EngineTest {
 protected:
  // On the test's own services, which start empty; the store is in memory only, so no save
  // on disk is touched.
  void SetUp() override {
    mb::FileUtils::shared().setContentRoot(kHeroFixtureRoot);
    ASSERT_TRUE(mb::ArmatureDataManager::shared().addArmatureFileInfo("hero/hero.ExportJson"));
    ASSERT_TRUE(
        mb::ArmatureDataManager::shared().addArmatureFileInfo("effect/JumpUp/JumpUp.ExportJson"));
    auto backend = std::make_unique<mb::RecordingBackend>();
    audio = backend.get();
    mb::AudioEngine::shared().setBackend(std::move(backend));
    world = std::make_unique<mb::PhysicsWorld>();
    world->setGravity({0, -2000});
    scene = runScene();
  }

  void TearDown() override {
    world.reset();
    EngineTest::TearDown();
  }

  // A hero in the scene, placed as the battle places it, its body in the world.
  Hero* addHero(mb::Node* parent = nullptr) {
    Hero* hero = Hero::create();
    EXPECT_NE(hero, nullptr);
    if (!hero) return nullptr;
    (parent ? parent : scene)->addChild(hero, 99);
    hero->setPosition(800.0f / 3, 170);
    hero->setScale(0.7f);
    world->attach(hero->getPhysicsBody(), hero);
    return hero;
  }

  // One game frame: the fixed physics step, then timers, actions and animations.
  void frame() {
    world->step(0.02f);
    mb::Director::shared().mainLoop();
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void runSeconds(float seconds) { run(static_cast<int>(std::lround(seconds * 60))); }

  // The sound files started since the last call.
  std::vector<std::string> takeSounds() {
    std::vector<std::string> out;
    for (const mb::AudioCall& c : audio->calls())
      if (c.call == "playEffect") out.push_back(c.path);
    audio->clearCalls();
    return out;
  }

  mb::Scene* scene = nullptr;
  mb::RecordingBackend* audio = nullptr;
  std::unique_ptr<mb::PhysicsWorld> world;
};

}  // namespace herotest
