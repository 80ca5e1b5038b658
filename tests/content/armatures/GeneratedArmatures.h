#pragma once
// Shared set-up of the animation-file tests: the generated content folder as content root,
// headless textures (sizes only), and every one of the game's animation files loaded with
// the engine's own loader. Also the expectations, written down from the game's rules: which
// armature each file holds, its movements with their loop flags, and where each enemy kind
// puts its armature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "game/screens/ScreenContent.h"

namespace mb::armtest {

inline const std::string kContent = MB_BINARY_DIR "/content";

// The files the loading screen registers, in its order: the game's own list.
inline const std::vector<std::string> kFiles(LoadingSceneContent::kAnimationFiles.begin(),
                                             LoadingSceneContent::kAnimationFiles.end());

struct Move {
  const char* name;
  bool loop;
};

struct ArmatureExpectation {
  const char* armature;
  std::vector<Move> movements;
};

inline std::vector<Move> heroMoves() {
  std::vector<Move> m = {
      {"zhunbei", true},        {"run", false},           {"tiao", false},
      {"jizhong", false},       {"dao", false},           {"runkan", false},
      {"feralswipe", false},    {"lunarpounce", false},   {"savagefang", false},
      {"soultempest", false},   {"rabidcyclone", false},  {"risingmoonslash", false},
      {"kongzhongkan1", false}, {"kongzhongkan2", false}, {"kongzhongkan3", false},
      {"kongzhongkan4", false}};
  static const char* const kStrokes[] = {"kan1", "kan2", "kan3", "kan4",  "kan5",  "kan6",
                                         "kan7", "kan8", "kan9", "kan10", "kan11", "kan12"};
  for (const char* k : kStrokes) m.push_back({k, false});
  return m;
}

inline std::vector<Move> enemyMoves() {
  return {{"zhunbei", true}, {"zhunbei2", true},   {"run", true},           {"run2", true},
          {"tiao", true},    {"kan1", false},      {"kan2", false},         {"kan3", false},
          {"kan4", false},   {"shoot", false},     {"kongzhongkan", false}, {"jizhong", false},
          {"jidao", false},  {"xuanzhuan", false}, {"dao", false},          {"yinshen", false}};
}

inline std::vector<Move> bossMoves(bool jumps) {
  std::vector<Move> m = {{"zhunbei", true},  {"run", true},    {"kan1", false},
                         {"kan2", false},    {"kan3", false},  {"kan4", false},
                         {"jizhong", false}, {"jidao", false}, {"dao", false}};
  if (jumps) m.push_back({"tiao", true});
  return m;
}

inline std::vector<ArmatureExpectation> characterExpectations() {
  std::vector<Move> spider = enemyMoves();
  spider.push_back({"kongzhongzhunbei", true});
  return {{"hero", heroMoves()},       {"enemy1", enemyMoves()},   {"enemy2", enemyMoves()},
          {"enemy7", enemyMoves()},    {"enemy8", enemyMoves()},   {"zhizhu", spider},
          {"BOSS1", bossMoves(false)}, {"BOSS2", bossMoves(true)}, {"BOSS3", bossMoves(false)}};
}

// One-shot effects and how long the game keeps them before removing them.
struct EffectExpectation {
  const char* armature;
  double life;  // seconds; 0: never removed, the movement loops
};

inline const std::vector<EffectExpectation> kEffects = {{"swordLight", 1.5},
                                                        {"explosionHit", 1.0},
                                                        {"explosionHitHero", 1.0},
                                                        {"HeroBeenHitEffect", 1.0},
                                                        {"JumpUp", 1.0},
                                                        {"JumpDown", 1.0},
                                                        {"TiaoXiaKan", 1.0},
                                                        {"enemyShowAir", 1.0},
                                                        {"enemyShowLand", 2.0},
                                                        {"enemyBeenHitBlood1", 1.0},
                                                        {"enemyBeenHitBlood2", 1.0},
                                                        {"enemyBeenHitBlood3", 1.0},
                                                        {"enemyBeenHitBlood4", 1.0},
                                                        {"enemyBeenHitBlood5", 1.0},
                                                        {"enemyBeenHitBlood6", 1.0},
                                                        {"daggerAnimation", 0},
                                                        {"BossPortraitAnimation", 0},
                                                        {"spiderSilk", 0}};

// How a character node holds its armature: at (px w k, py h k) with scale (ax, ay); the
// node's physics body is an h x h box and its hurt box `hurt` x (w, h), both centred on the
// node; `facing` is the way the art itself faces in the file.
struct Placement {
  const char* armature;
  double px, py, k, ax, ay, hurt;
  int facing;
};

inline const std::vector<Placement> kPlacements = {
    {"hero", 0.5, 0.25, 1, 1, 1, 1, +1},           {"enemy1", 0.5, 0.25, 1, -1, 1, 1, -1},
    {"enemy2", 0.5, 0.25, 1, -1, 1, 1, -1},        {"enemy7", 0.5, 0.25, 1, -1, 1, 1, -1},
    {"enemy8", 0.2, 0.25, 1.8, 1.7, 1.7, 0.6, -1}, {"zhizhu", 0.4, 0.25, 1, -1, 1, 1, -1},
    {"BOSS1", 0.2, 0.25, 1, -1, 1, 0.5, -1},       {"BOSS2", 0.4, 0.25, 1.8, 1.8, 1.8, 1, +1},
    {"BOSS3", 0.4, 0.25, 0.8, -1, 0.8, 0.6, -1}};

class GeneratedArmatures : public ::testing::Test {
 protected:
  // Into the test's own services (each test runs in a process of its own under ctest, so a
  // load shared by the suite would save nothing).
  void SetUp() override {
    FileUtils::shared().setContentRoot(kContent);
    TextureCache::shared().setDecodePixels(false);
    for (const auto& f : kFiles)
      loaded_.push_back(ArmatureDataManager::shared().addArmatureFileInfo(f));
  }
  const std::vector<bool>& loaded() const { return loaded_; }

  // A node of the armature held by the test.
  static RefPtr<Armature> make(const std::string& name) {
    Armature* a = Armature::create(name);
    EXPECT_NE(a, nullptr) << name;
    return RefPtr<Armature>(a);
  }

 private:
  std::vector<bool> loaded_;
};

// The box around `node`'s picture in the space of its topmost ancestor.
inline Rect worldBox(Node* node) {
  const Size s = node->getContentSize();
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (Vec2 c : {Vec2{0, 0}, Vec2{s.width, 0}, Vec2{0, s.height}, Vec2{s.width, s.height}}) {
    const Vec2 w = node->convertToWorldSpace(c);
    x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y), y1 = std::max(y1, w.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Bones that draw effects (slash arcs, rings, smoke) or the clear content box, not the body.
inline bool isEffectBone(const std::string& name) {
  return name == "bounds" || name == "trail" || name == "ring" || name == "burst";
}

// What a figure holds rather than is: blades and darts may reach out of the hurt box.
inline bool isHeldBone(const std::string& name) {
  return name == "weapon" || name == "offhand" || name == "Layer30";
}

}  // namespace mb::armtest
