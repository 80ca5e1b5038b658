#pragma once
// A battle on stand-in content: the layouts under tests/game/battle/data, size-only pictures
// and sprite frames made in memory, and small armatures written to a scratch folder (one
// picture per armature, every movement the game plays, each movement a fixed number of
// frames). Saves go to a real settings file in that folder; sound goes to the recording
// backend and host events to the desktop bridge, so tests can read both.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/RecordingBackend.h"
#include "engine/core/Geometry.h"
#include "engine/host/DesktopHostBridge.h"
#include "game/battle/GameScene.h"
#include "tests/support/EngineFixture.h"

class Enemy;

namespace battletest {

// Sizes of the stand-in pictures.
inline constexpr float kMapWidth = 1600;
inline constexpr float kHeroPictureW = 100;
inline constexpr float kHeroPictureH = 140;
inline constexpr float kEnemyPictureW = 80;
inline constexpr float kEnemyPictureH = 120;
// Every attack, hit and death movement of the stand-ins lasts this many frames.
inline constexpr int kActionFrames = 12;
inline constexpr std::int64_t kClockStart = 1'700'000'000;

class BattleTest : public mbtest::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a new battle on `tollgate` and lets its first frame pass.
  GameScene* startBattle(int tollgate);
  // Stops every timer of the battle layer, so a test can call the passes itself.
  void freezeBattleTimers();
  // An enemy of `kind` on the stage at `at` (battle coordinates), its own AI and frame step
  // stopped so it stays as the test puts it. Counted and listed as a spawned enemy.
  Enemy* placeEnemy(int kind, mb::Vec2 at);
  // A missile sprite of `size` at `at`, added to the battle and appended to the list.
  mb::Sprite* addDart(mb::Vec2 at, mb::Size size = {20, 20});
  mb::Armature* addSilk(mb::Vec2 at);
  mb::Sprite* addSword(mb::Vec2 at);

  void frame() { mb::Director::shared().mainLoop(); }
  void run(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Holds the joystick `offset` from its centre (as a dragging finger would), or lets go.
  void holdStick(mb::Vec2 offset);
  void releaseStick();
  // A tap (touch down and up) at a point on the screen.
  void tap(mb::Vec2 at);
  // The world position of a widget's centre.
  static mb::Vec2 centreOf(mb::Node* node);

  // Children of the battle layer of a class.
  template <class T>
  int countChildren() const {
    int n = 0;
    for (mb::Node* child : battle->getChildren())
      if (dynamic_cast<T*>(child)) ++n;
    return n;
  }
  // Children of the battle layer that are the root of the layout file `path`.
  int countPanels(const std::string& path) const;
  mb::Widget* panel(const std::string& path) const;

  std::vector<std::string> hostEvents() const;
  std::vector<std::string> soundsPlayed() const;
  // The background tracks started, as "path loop=0|1".
  std::vector<std::string> musicStarted() const;
  std::string settingsPath() const { return (scratch / "settings.txt").string(); }
  // What the settings file on disk holds now, read into a fresh store.
  int storedInt(const std::string& key, int fallback) const;
  bool storedBool(const std::string& key, bool fallback) const;

  GameScene* battle = nullptr;
  mb::RecordingBackend* audio = nullptr;
  mb::DesktopHostBridge* host = nullptr;
  std::filesystem::path scratch;
};

}  // namespace battletest
