#pragma once
// The screens on the small content of tests/game/screens/data (see make_fixtures.py there):
// a fresh director and caches, the game state on a real settings file in a temporary folder,
// a recording host and a recording sound output. Screens are driven by touches on their
// widgets, as a player would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/host/DesktopHostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UI.h"
#include "game/app/Global.h"
#include "game/app/SceneFlow.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameState.h"
#include "tests/support/TempFolder.h"

namespace screentest {

inline const std::string kFixtureRoot = MB_SOURCE_DIR "/tests/game/screens/data";

class ScreenTest : public mbtest::EngineTest {
 protected:
  // The test's services start empty; these are what the screens need on top.
  void SetUp() override {
    mb::FileUtils::shared().setContentRoot(kFixtureRoot);
    mb::TextureCache::shared().setDecodePixels(false);  // headless: sizes only

    dir_ = mbtest::makeTempFolder("mb_screens").string();
    ASSERT_FALSE(dir_.empty());
    settingsPath_ = (dir_ / "settings.txt").string();
    ASSERT_TRUE(mb::SettingsStore::shared().open(settingsPath_));

    auto host = std::make_unique<mb::DesktopHostBridge>();
    host_ = host.get();
    mb::HostBridge::install(std::move(host));
    auto audio = std::make_unique<mb::RecordingBackend>();
    audio_ = audio.get();
    mb::AudioEngine::shared().setBackend(std::move(audio));
  }

  void TearDown() override {
    EngineTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static void clearCaches() {
    mb::ArmatureDataManager::shared().removeAll();
    mb::SpriteFrameCache::shared().removeAll();
    mb::TextureCache::shared().removeAll();
    mb::TextureCache::shared().clearTextureKey();
  }

  // What the loading screen leaves in the caches, loaded here at once.
  static void preload() {
    for (const char* sheet : {"normal.plist", "map/map.plist"})
      ASSERT_TRUE(mb::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet)) << sheet;
    for (const char* file :
         {"effect/daggerAnimation/daggerAnimation.ExportJson",
          "effect/BossPortraitAnimation/BossPortraitAnimation.ExportJson", "hero/hero.ExportJson"})
      ASSERT_TRUE(mb::ArmatureDataManager::shared().addArmatureFileInfo(file)) << file;
  }

  // The game state as a new launch reads it from the settings file.
  Global* relaunch() {
    mbtest::forgetGlobal();
    mb::SettingsStore::shared().close();
    EXPECT_TRUE(mb::SettingsStore::shared().open(settingsPath_));
    return Global::init();
  }

  // Builds the screen's scene, runs it and enters it (one frame).
  template <class Layer>
  Layer* show(Screen screen, int argument = 0) {
    mb::Scene* scene = createScreenScene(screen, argument);
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    mb::Director::shared().runWithScene(scene);
    frames(1);
    return dynamic_cast<Layer*>(scene->layer());
  }

  // The class of the screen shown, or coming in through a transition.
  static std::string running() {
    mb::Scene* s = mb::Director::shared().getRunningScene();
    return s ? s->layerClassName() : "";
  }
  static mb::TransitionScene* transition() {
    return dynamic_cast<mb::TransitionScene*>(mb::Director::shared().getRunningScene());
  }

  void touch(mb::TouchPhase phase, mb::Vec2 at, int id = 0) {
    mb::Director::shared().handleTouch(phase, id, at);
  }
  void tapAt(mb::Vec2 at) {
    touch(mb::TouchPhase::Began, at);
    touch(mb::TouchPhase::Ended, at);
  }
  // The centre of a node's content on screen.
  static mb::Vec2 centreOf(const mb::Node* node) {
    const mb::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
  }
  void tap(const mb::Node* node) {
    ASSERT_NE(node, nullptr);
    tapAt(centreOf(node));
  }

  template <class T>
  static T* find(const std::string& name) {
    mb::Scene* s = mb::Director::shared().getRunningScene();
    if (auto* t = dynamic_cast<mb::TransitionScene*>(s)) s = t->inScene();
    return s ? mb::findWidgetAs<T>(s, name) : nullptr;
  }

  std::vector<std::string> hostEvents() const {
    std::vector<std::string> out;
    for (const auto& c : host_->calls()) out.push_back(c.text + " " + std::to_string(c.number));
    return out;
  }
  size_t countCalls(const std::string& call, const std::string& path = "") const {
    size_t n = 0;
    for (const auto& c : audio_->calls())
      if (c.call == call && (path.empty() || c.path == path)) ++n;
    return n;
  }

  mb::DesktopHostBridge* host_ = nullptr;
  mb::RecordingBackend* audio_ = nullptr;
  std::filesystem::path dir_;
  std::string settingsPath_;

 private:
};

}  // namespace screentest
