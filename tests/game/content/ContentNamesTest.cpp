// Every name the game's code loads, taken from the code's own constants, is in the
// generated content: files, armatures and their movements, sprite-sheet frames, widgets and
// sounds. A rename on either side fails here before it fails in play.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/battle/BattleContent.h"
#include "game/battle/BattleTables.h"
#include "game/enemies/EnemyKinds.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/HeroActions.h"
#include "game/screens/ScreenContent.h"

namespace {

// Loads the sprite sheets and animation files that the loading screen lists, then looks up the
// names held in the game's constants against the loaded caches, the layouts and the files on disk.
// SetUp fills the shared caches first, and the frame and armature checks depend on that. Layouts
// are read on demand by expectWidgets, which takes a list of names and reports each missing one by
// itself. Names that follow a number come from the game's own naming functions, so the tests hold
// no second copy of the pattern.
class ContentNamesTest : public ::testing::Test {
 protected:
  // Into the test's own services (each test runs in a process of its own under ctest, so a
  // load shared by the suite would save nothing).
  void SetUp() override {
    // The root comes first, because the sheets and armature files below are named relative to it.
    mb::FileUtils::shared().setContentRoot(std::string(MB_BINARY_DIR) + "/content");
    // Only names and frames are looked up here, so the pictures need no decoded pixels.
    mb::TextureCache::shared().setDecodePixels(false);
    for (const auto& sheet : LoadingSceneContent::kSheets)
      mb::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet.descriptor);
    for (const char* file : LoadingSceneContent::kAnimationFiles)
      mb::ArmatureDataManager::shared().addArmatureFileInfo(file);
  }
  static bool exists(const std::string& path) { return mb::FileUtils::shared().exists(path); }

  // The layout at `path` holds a widget of every name.
  static void expectWidgets(const std::string& path, const std::vector<std::string>& names) {
    // Adds the layout's path to each failure below, since the widget name alone does not say which
    // screen lacks it.
    SCOPED_TRACE(path);
    mb::Widget* root = mb::LayoutReader::widgetFromFile(path);
    // A fatal failure returns from this helper only; the calling test goes on to its next layout.
    ASSERT_NE(root, nullptr);
    // The reference keeps the widget tree alive during the lookups and is given back by the
    // release at the end.
    root->retain();
    for (const std::string& name : names) EXPECT_NE(root->findDescendant(name), nullptr) << name;
    root->release();
  }
};

TEST_F(ContentNamesTest, TheLoadingScreensFilesPicturesAndSheets) {
  for (const char* file : LoadingSceneContent::kAnimationFiles) {
    EXPECT_TRUE(exists(file)) << file;
    // SetUp ignores the result of each load, so a file that exists but could not be read shows up
    // here.
    EXPECT_TRUE(mb::ArmatureDataManager::shared().isFileLoaded(file)) << file;
  }
  for (const char* picture : LoadingSceneContent::kPictures)
    EXPECT_TRUE(exists(picture)) << picture;
  for (const auto& sheet : LoadingSceneContent::kSheets) {
    EXPECT_TRUE(exists(sheet.descriptor)) << sheet.descriptor;
    // The picture is checked separately, as SetUp passes on only the descriptor and has pixel
    // decoding turned off.
    EXPECT_TRUE(exists(sheet.texture)) << sheet.texture;
  }
  EXPECT_TRUE(exists(LoadingSceneContent::kManifest));
  EXPECT_TRUE(exists(LoadingSceneContent::kLayout));
}

TEST_F(ContentNamesTest, EveryScreensLayoutHasTheWidgetsItLooksUp) {
  expectWidgets(MainMenuContent::kLayout, {MainMenuContent::kLogo, MainMenuContent::kPlay,
                                           MainMenuContent::kMusic, MainMenuContent::kSound});
  std::vector<std::string> map = {MapSceneContent::kReturn, MapSceneContent::kSkillButton,
                                  MapSceneContent::kStatusButton, MapSceneContent::kMapButton,
                                  MapSceneContent::kMap};
  // One button per tollgate, 1 to 44, added to the five fixed names, makes 49 widgets to find.
  for (int n = 1; n <= 44; ++n) map.push_back(MapSceneContent::tollgate(n));
  expectWidgets(MapSceneContent::kLayout, map);
  expectWidgets(AttributeSceneContent::kLayout,
                {AttributeSceneContent::kBack, AttributeSceneContent::kStatusButton,
                 AttributeSceneContent::kSkillButton, AttributeSceneContent::kMapButton,
                 AttributeSceneContent::kSoul, AttributeSceneContent::kStatusBar,
                 AttributeSceneContent::kHeroShow, AttributeSceneContent::kLifeAdd,
                 AttributeSceneContent::kBloodAdd, AttributeSceneContent::kAtkAdd});
  std::vector<std::string> skill = {SkillSceneContent::kBackButton,
                                    SkillSceneContent::kStatusButton, SkillSceneContent::kMapButton,
                                    SkillSceneContent::kSkillMarker, SkillSceneContent::kSoulNum};
  // Each of the six skill rows has a button, a level label and a level-up button, 18 names in all.
  for (int row = 1; row <= 6; ++row) {
    skill.push_back(SkillSceneContent::skillButton(row));
    skill.push_back(SkillSceneContent::levelLabel(row));
    skill.push_back(SkillSceneContent::levelUpButton(row));
  }
  for (int step = 1; step <= 12; ++step) skill.push_back(SkillSceneContent::comboButton(step));
  // Locks are looked up from step 6 on only, while buttons exist for all twelve steps. With the 5
  // fixed names, 18 row names, 12 buttons and 7 locks the list comes to 42.
  for (int step = 6; step <= 12; ++step) skill.push_back(SkillSceneContent::comboLock(step));
  expectWidgets(SkillSceneContent::kLayout, skill);
  expectWidgets(
      LevelUpSceneContent::kLayout,
      {LevelUpSceneContent::kYes, LevelUpSceneContent::kNo, LevelUpSceneContent::kLevelLeft,
       LevelUpSceneContent::kDamageLeft, LevelUpSceneContent::kCdLeft,
       LevelUpSceneContent::kLevelRight, LevelUpSceneContent::kDamageRight,
       LevelUpSceneContent::kCdRight, LevelUpSceneContent::kCost, LevelUpSceneContent::kLvRight});
  expectWidgets(ComboUnlockSceneContent::kLayout,
                {ComboUnlockSceneContent::kComboNum, ComboUnlockSceneContent::kCost,
                 ComboUnlockSceneContent::kYes, ComboUnlockSceneContent::kNo});
  std::vector<std::string> controls(ControllerScene::kButtonNames.begin(),
                                    ControllerScene::kButtonNames.end());
  // The bars are appended to the buttons because both belong to the same layout and expectWidgets
  // reads the file anew on each call.
  controls.insert(controls.end(), ControllerScene::kBarNames.begin(),
                  ControllerScene::kBarNames.end());
  expectWidgets(ControllerScene::kLayoutFile, controls);
  // For these four panels only loading is checked; no widget inside them is looked up.
  for (const char* panel : {BattleContent::kHudLayout, BattleContent::kDefeatLayout,
                            BattleContent::kWinLayout, BattleContent::kPauseLayout})
    EXPECT_NE(mb::LayoutReader::widgetFromFile(panel), nullptr) << panel;
}

TEST_F(ContentNamesTest, SheetFramesTheScreensSwapIn) {
  // This cache holds what SetUp loaded from kSheets, so a frame also fails here when its sheet is
  // missing from that list.
  auto& frames = mb::SpriteFrameCache::shared();
  for (const char* frame : {MainMenuContent::kMusicOnFrame, MainMenuContent::kMusicOffFrame,
                            MainMenuContent::kSoundOnFrame, MainMenuContent::kSoundOffFrame,
                            SkillSceneContent::kSwordFrame})
    EXPECT_TRUE(frames.hasSpriteFrame(frame)) << frame;
  // Maps are numbered from 1, and each one names a group of frames that must all be present.
  for (int mapIndex = 1; mapIndex <= 5; ++mapIndex)
    for (const std::string& frame : mapFrameNames(mapIndex))
      EXPECT_TRUE(frames.hasSpriteFrame(frame)) << frame;
}

TEST_F(ContentNamesTest, TheHerosMovementsAndEverySound) {
  auto hero = mb::ArmatureDataManager::shared().getArmatureData("hero");
  ASSERT_NE(hero, nullptr);
  // A set, so a sound shared by several actions or enemies is checked and reported once.
  std::set<std::string> sounds;
  for (const HeroAction& action : kHeroActions) {
    // A negative index means that the armature has no movement of that name.
    EXPECT_GE(hero->movementIndex(action.movement), 0)
        << action.operation << " plays " << action.movement;
    // Unused sound slots are null and must be skipped, because a std::string cannot be built from
    // a null pointer.
    for (const char* sound : action.sounds)
      if (sound) sounds.insert(sound);
  }
  // An enemy kind may also lack an attack or death sound, hence the same null check.
  for (const EnemyKindInfo& kind : enemyKinds())
    for (const char* sound : {kind.attackSound, kind.deathSound})
      if (sound) sounds.insert(sound);
  // Each map is asked for its music twice, without and with a boss, which gives at most ten tracks
  // for the five maps.
  for (int mapIndex = 1; mapIndex <= 5; ++mapIndex)
    for (bool boss : {false, true}) sounds.insert(battleMusicFor(mapIndex, boss));
  sounds.insert(BattleContent::kDefeatSound);
  sounds.insert(BattleContent::kWinSound);
  sounds.insert(StorySceneContent::kMusic);
  for (const std::string& sound : sounds) EXPECT_TRUE(exists(sound)) << sound;
}

TEST_F(ContentNamesTest, TheStoryPictures) {
  // Pictures count from 1 up to and including kPictureCount.
  for (int k = 1; k <= StorySceneContent::kPictureCount; ++k)
    EXPECT_TRUE(exists(StorySceneContent::picture(k))) << StorySceneContent::picture(k);
  EXPECT_TRUE(exists(StorySceneContent::kSkipButton));
}

}  // namespace
