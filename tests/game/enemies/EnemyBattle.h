#pragma once
// A battle for the enemy tests: the real battle layer with its ground box and its contact
// handler in a running battle scene, a real hero, real Chipmunk bodies stepped 0.02 s a
// frame, the fixture armatures of data/ (every kind with the game's movement names, the
// throwing bone "Layer30" with two frame events in "shoot"), a pinned clock, a fixed seed,
// the settings store in a temp folder and the recording audio backend.
//
// The layer is made without its own set-up, so no spawner, HUD or frame loop runs beside
// the enemies under test: the tests place enemies as the spawner would and drive the frames.
//
// Fixture sizes (unscaled armature content): black, dart and white ninja 100 x 140, girl
// 90 x 150, spider 120 x 80, BOSS1 200 x 240, BOSS2 160 x 200, BOSS3 220 x 260.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Global.h"
#include "game/battle/BattleScene.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

namespace enemytest {

inline const std::string kDataRoot = MB_SOURCE_DIR "/tests/game/enemies/data";
constexpr std::int64_t kPinnedSecond = 1'700'000'000;
constexpr long kSeed = 12345;
constexpr float kHeroX = 266.0f;
constexpr float kHeroY = 170.0f;
constexpr float kFloorY = 90.0f;

// Where an enemy of unscaled height h stands on the floor: its body is (h, h) at 0.7.
inline float standingY(float h) { return kFloorY + h * Enemy::kDrawScale / 2; }

class EnemyBattle : public mbtest::EngineTest {
 protected:
  // On the test's own services, which start empty.
  void SetUp() override {
    dir_ = mbtest::makeTempFolder("mb_enemies").string();
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(mb::SettingsStore::shared().open((dir_ / "settings.txt").string()));
    global = Global::init();

    mb::FileUtils::shared().setContentRoot(kDataRoot);
    // The pictures of the fixture armatures are blank frames of the sizes they stand for.
    for (auto [w, h] :
         {std::pair{100, 140}, {90, 150}, {120, 80}, {200, 240}, {160, 200}, {220, 260}, {60, 120}})
      addFrame("body" + std::to_string(w) + "x" + std::to_string(h) + ".png", w, h);
    addFrame("hand.png", 10, 10);
    addFrame("darts.png", 20, 20);
    addFrame("spiderHangSilk.png", 4, 200);
    ASSERT_TRUE(mb::ArmatureDataManager::shared().addArmatureFileInfo("enemies.ExportJson"));

    mb::GameClock::shared().pin(kPinnedSecond);
    srand48(kSeed);

    BattleScene* scene = BattleScene::create();
    ASSERT_NE(scene, nullptr);
    world = scene->getPhysicsWorld();
    world->setAutoStep(false);
    world->setGravity({0, -2000});
    battle = new GameScene();
    battle->autorelease();
    battle->physicsWorld = world;
    battle->visibleSize = mb::Director::shared().getVisibleSize();
    battle->addEdge();
    world->setContactBeginCallback(
        [this](mb::PhysicsContact& c) { return battle->contactBegin(c); });
    scene->addChild(battle);
    battle->scheduleEveryFrame("test.physics", [this](float) { world->step(0.02f); });

    hero = Hero::create();
    ASSERT_NE(hero, nullptr);
    hero->unschedule(Hero::kBloodReduceTimer);  // blood changes only through the enemies
    battle->addChild(hero, 99);
    hero->setPosition(kHeroX, kHeroY);
    hero->setScale(Enemy::kDrawScale);
    battle->hero = hero;

    mb::Director::shared().runWithScene(scene);
    frames(1);
  }

  void TearDown() override {
    EngineTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // An enemy of `Kind` brought onto the stage as the spawner does it, at (x, y), counted in
  // both counters. y defaults to standing on the floor.
  template <class Kind>
  Kind* spawn(int id, float x, float y = -1) {
    Kind* enemy = Kind::create(id, hero);
    EXPECT_NE(enemy, nullptr);
    if (!enemy) return nullptr;
    battle->addChild(enemy, 0);
    enemy->playReady();
    enemy->setScale(Enemy::kDrawScale);
    battle->enemyList.push_back(enemy);
    enemy->setPosition(x, y < 0 ? standingY(enemy->getContentSize().height) : y);
    ++battle->spawnedEnemyNum;
    ++battle->aliveEnemyNum;
    return enemy;
  }

  bool inBattle(const Enemy* enemy) const {
    for (const Enemy* e : battle->enemyList)
      if (e == enemy) return true;
    return false;
  }

  // The sound effects played so far, by path.
  std::vector<std::string> effectsPlayed() const {
    std::vector<std::string> paths;
    auto& backend = static_cast<const mb::RecordingBackend&>(mb::AudioEngine::shared().backend());
    for (const mb::AudioCall& call : backend.calls())
      if (call.call == "playEffect") paths.push_back(call.path);
    return paths;
  }
  void forgetSounds() {
    static_cast<mb::RecordingBackend&>(mb::AudioEngine::shared().backend()).clearCalls();
  }

  // Runs frames until `done` holds, at most `limit`; returns the frames run.
  template <class Pred>
  int framesUntil(Pred done, int limit) {
    int n = 0;
    while (!done() && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }

  Global* global = nullptr;
  mb::PhysicsWorld* world = nullptr;
  GameScene* battle = nullptr;
  Hero* hero = nullptr;

 private:
  static void addFrame(const std::string& name, int w, int h) {
    mb::SpriteFrameCache::shared().addSpriteFrame(
        mb::SpriteFrame::createWithTexture(mb::Texture::create(w, h)), name);
  }

  std::filesystem::path dir_;
};

}  // namespace enemytest
