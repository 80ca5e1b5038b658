// The loading screen on the fixture content: 27 animation files (enemy8's is broken) arrive
// one a frame through the engine's background loader; the bar follows them and the screen
// hands over to the main menu once, on the last.
#include <filesystem>
#include <fstream>

#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/sprite/SheetWriter.h"
#include "game/screens/ContentManifest.h"
#include "game/screens/LoadingScene.h"
#include "game/screens/ScreenContent.h"

namespace {

using screentest::ScreenTest;
namespace fs = std::filesystem;

// The tests look at the loading screen at three moments: created but not yet shown, running frame
// by frame, and released with requests still queued. Creating it loads the pictures and sheets at
// once and queues the animation files; each arrival then raises loadedCount and moves the bar, and
// the last starts the fade to the menu. The remaining tests cover the texture key in the content
// manifest, first the parsing alone and then its effect on an enciphered sheet. That key has to be
// set before the sheets are added, so the order inside createScene matters.
class LoadingSceneTest : public ScreenTest {};

TEST_F(LoadingSceneTest, PicturesAndSheetsAreInPlaceBeforeTheFirstFileArrives) {
  // The scene is created but not run, so no frame passes and all 27 requests are still waiting.
  mb::Scene* scene = LoadingScene::createScene();
  ASSERT_NE(scene, nullptr);
  auto* layer = dynamic_cast<LoadingScene*>(scene->layer());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->loadedCount, 0);
  EXPECT_EQ(layer->totalCount, 27);
  ASSERT_NE(layer->loadingBar, nullptr);
  EXPECT_FLOAT_EQ(layer->loadingBar->getPercent(), 0);
  EXPECT_EQ(mb::ArmatureDataManager::shared().pendingCount(), 27u);
  // The pictures are already cached under their own paths, so the screen can be drawn from its
  // first frame.
  for (const char* picture : LoadingSceneContent::kPictures)
    EXPECT_NE(mb::TextureCache::shared().textureForKey(picture), nullptr) << picture;
  for (const char* frame :
       {"dartsShow.png", "swordFly.png", "music_ban.png", "sound_ban.png", "mapMark.png"})
    EXPECT_TRUE(mb::SpriteFrameCache::shared().hasSpriteFrame(frame)) << frame;
}

TEST_F(LoadingSceneTest, TheBarStepsWithEachArrivalAndHandsOverOnceOnTheLast) {
  // Must exist before the screen is shown, or the message about the broken file could be missed.
  mb::LogCapture log;
  auto* layer = show<LoadingScene>(Screen::Loading);
  ASSERT_NE(layer, nullptr);
  // One file arrives at the start of every frame, the first with the frame that shows the screen.
  for (int k = 1; k < 27; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(layer->loadedCount, k);
    // After the first arrival the bar is at 1 / 27 * 100, about 3.7, and no transition may start
    // before the last one.
    EXPECT_FLOAT_EQ(layer->loadingBar->getPercent(), static_cast<float>(k) / 27.0f * 100);
    EXPECT_EQ(transition(), nullptr);
    EXPECT_EQ(running(), "LoadingScene");
    frames(1);
  }
  // Only close to 100, since the fraction is worked out in single precision.
  EXPECT_NEAR(layer->loadingBar->getPercent(), 100.0f, 1e-4);
  auto* fade = dynamic_cast<mb::TransitionFade*>(transition());
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->duration(), 0.5f);
  EXPECT_EQ(running(), "MainMenu");
  frames(60);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(running(), "MainMenu");
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter MainMenu 0"}));

  // The broken file counted like the others, and the screen named it.
  EXPECT_EQ(log.count("LoadingScene: \"enemy/enemy8/enemy8.ExportJson\" did not load"), 1u);
  // The broken file leaves no data, yet it had to count: otherwise the screen would stop at 26 of
  // 27 and never hand over.
  EXPECT_EQ(mb::ArmatureDataManager::shared().getArmatureData("enemy8"), nullptr);
  for (const char* armature :
       {"hero", "zhizhu", "BOSS2", "daggerAnimation", "BossPortraitAnimation"})
    EXPECT_NE(mb::ArmatureDataManager::shared().getArmatureData(armature), nullptr) << armature;
}

TEST_F(LoadingSceneTest, ExtraCompletionsKeepTheBarFullAndDoNotSwitchAgain) {
  auto* layer = show<LoadingScene>(Screen::Loading);
  ASSERT_NE(layer, nullptr);
  // Keeps the layer alive after the fade would have released it, because the test still calls it
  // and reads its fields.
  mb::RefPtr<LoadingScene> keep(layer);
  // Showing the screen brought the first file, so 26 more frames make 27.
  frames(26);
  ASSERT_EQ(layer->loadedCount, 27);
  // One completion too many. The count goes on to 28, but the bar stays at 100 instead of 28 / 27,
  // about 103.7, and no second switch is made.
  layer->loadedCallBack(1.0f);
  EXPECT_EQ(layer->loadedCount, 28);
  EXPECT_FLOAT_EQ(layer->loadingBar->getPercent(), 100);
  frames(60);
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter MainMenu 0"}));
}

TEST_F(LoadingSceneTest, AScreenReleasedBeforeItsFilesArriveIsNotCalledBack) {
  {
    // Never handed to the director, so the autorelease pool holds the only reference and draining
    // it destroys the screen.
    mb::Scene* scene = LoadingScene::createScene();
    ASSERT_NE(scene, nullptr);
  }
  mb::AutoreleasePool::shared().drain();  // the screen is gone, its 27 requests are not
  ASSERT_EQ(mb::ArmatureDataManager::shared().pendingCount(), 27u);
  // Delivers all the waiting files with their receiver gone. A callback still bound to the screen
  // would reach freed memory here.
  mb::ArmatureDataManager::shared().finishPending();
  frames(2);
  EXPECT_EQ(mb::Director::shared().getRunningScene(), nullptr);
  EXPECT_TRUE(hostEvents().empty());
}

TEST(ManifestTextureKey, ReadsAnEmptyKeyAsNoneAndRefusesMalformedOnes) {
  // Having no key and being wrong are separate results: a manifest without the field gives neither
  // a key nor an error.
  struct Case {
    const char* text;
    bool hasKey;
    bool error;
  };
  const Case cases[] = {
      {R"({"textureKey": ""})", false, false},
      {R"({"other": 1})", false, false},
      {R"({"textureKey": "0123456789abcdefFEDCBA9876543210"})", true, false},
      {R"({"textureKey": "0123456789abcdef"})", false, true},
      {R"({"textureKey": "0123456789abcdefFEDCBA987654321g"})", false, true},
      {R"({"textureKey": 12})", false, true},
      {"not json", false, true},
      {"[1, 2]", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto key = parseManifestTextureKey(c.text, error);
    // A malformed text must give both an error and no key, so that a caller can't go on with half
    // a key.
    EXPECT_EQ(key.has_value(), c.hasKey);
    EXPECT_EQ(!error.empty(), c.error) << error;
  }
  std::string error;
  auto key =
      parseManifestTextureKey(R"({"textureKey": "0123456789abcdefFEDCBA9876543210"})", error);
  ASSERT_TRUE(key);
  // The 32 digits are read from the left, eight to a word, and upper and lower case mean the same.
  EXPECT_EQ(key->parts[0], 0x01234567u);
  EXPECT_EQ(key->parts[1], 0x89abcdefu);
  EXPECT_EQ(key->parts[2], 0xfedcba98u);
  EXPECT_EQ(key->parts[3], 0x76543210u);
}

// Content whose menu sheet is enciphered: the loading screen must take the key from the
// content's manifest before it adds the sheets.
class EncipheredContentTest : public ScreenTest {
 protected:
  // Works on a copy of the fixture content in the test's own directory, so replacing the sheet and
  // the manifest leaves the shared files as they are. The content root is switched before any
  // screen is created.
  void SetUp() override {
    ScreenTest::SetUp();
    root_ = dir_ / "content";
    fs::copy(screentest::kFixtureRoot, root_, fs::copy_options::recursive);
    std::vector<std::uint8_t> rgba(128 * 128 * 4, 200);
    // The same key as the manifest text in the first test below, written here as four words.
    const mb::TextureKey key{{0x01234567u, 0x89abcdefu, 0xfedcba98u, 0x76543210u}};
    ASSERT_TRUE(
        mb::writeTextureContainer((root_ / "normal.pvr.ccz").string(), 128, 128, rgba, &key));
    mb::FileUtils::shared().setContentRoot(root_.string());
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // screen reads it.
  void writeManifest(const std::string& text) { std::ofstream(root_ / "manifest.json") << text; }
  fs::path root_;
};

TEST_F(EncipheredContentTest, TheManifestsKeyOpensTheSheets) {
  writeManifest(R"({"textureKey": "0123456789abcdefFEDCBA9876543210"})");
  mb::LogCapture log;
  ASSERT_NE(LoadingScene::createScene(), nullptr);
  EXPECT_TRUE(mb::SpriteFrameCache::shared().hasSpriteFrame("dartsShow.png"));
  // The key must not appear in the log; its first eight digits are enough to spot it.
  for (const std::string& line : log.lines())
    EXPECT_EQ(line.find("01234567"), std::string::npos) << line;
}

TEST_F(EncipheredContentTest, WithoutAKeyTheSheetIsRefusedAndTheScreenStillLoads) {
  writeManifest(R"({"textureKey": ""})");
  mb::LogCapture log;
  auto* layer = show<LoadingScene>(Screen::Loading);
  ASSERT_NE(layer, nullptr);
  // Only the enciphered sheet is lost. The frame checked next comes from another sheet and is
  // still there, so one refusal doesn't stop the others.
  EXPECT_FALSE(mb::SpriteFrameCache::shared().hasSpriteFrame("dartsShow.png"));
  EXPECT_TRUE(mb::SpriteFrameCache::shared().hasSpriteFrame("mapMark.png"));
  EXPECT_TRUE(log.contains("enciphered and no texture key was set"));
  // Enough frames for all 27 files: a refused sheet doesn't keep the screen from reaching the
  // menu.
  frames(30);
  EXPECT_EQ(running(), "MainMenu");
}

TEST_F(EncipheredContentTest, AMissingManifestIsReportedAndSetsNoKey) {
  fs::remove(root_ / "manifest.json");
  mb::TextureCache::shared().setTextureKey(1, 2, 3, 4);  // left over from nothing: must be cleared
  mb::LogCapture log;
  // The screen is still created without a manifest; the log line is the only notice.
  ASSERT_NE(LoadingScene::createScene(), nullptr);
  EXPECT_TRUE(log.contains("no content manifest \"manifest.json\""));
  EXPECT_FALSE(mb::SpriteFrameCache::shared().hasSpriteFrame("dartsShow.png"));
}

}  // namespace
