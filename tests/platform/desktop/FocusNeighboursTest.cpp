// Where the focus ring goes from each button of every screen with each arrow, on the real
// layouts of the game's content: a table of expected neighbours, one line a button. A screen
// whose rows gain a line needs only that line here.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/director/Director.h"
#include "engine/host/DesktopHostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Global.h"
#include "game/app/HostScreens.h"
#include "game/battle/GameScene.h"
#include "game/screens/AttributeScene.h"
#include "game/screens/ComboUnlockScene.h"
#include "game/screens/LevelUpScene.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapScene.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/SkillScene.h"
#include "platform/desktop/DesktopScreens.h"
#include "platform/desktop/MenuFocus.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

using namespace mb;
using namespace mb::desktop;

namespace {

// From a button, where each arrow takes the ring ("" : it stays).
struct Neighbours {
  // Name of the node the ring is put on before each of the four moves. Rows do not depend on one
  // another or on their order.
  const char* from;
  const char* left;
  const char* right;
  const char* up;
  // All four targets are compared with the name of the focused node after the move. A ring that
  // has nowhere to go is entered as the button's own name, as for "play" with left, right and up
  // in the main menu.
  const char* down;
};

struct ScreenCase {
  const char* name;
  // A function and not a finished scene, because the cases are listed before the loop restarts the
  // engine. Each screen is built only when its turn comes, after that restart.
  std::function<Scene*()> make;
  // Neighbours need not be mutual, so each direction is written out. On the options screen down
  // from "back" reaches "musicDown", but up from "musicDown" reaches "controls".
  std::vector<Neighbours> table;
  // Left null, the walk starts on the screen as it stands after its entrance.
  const char* tapFirst = nullptr;  // a button tapped before the walk (the battle's pause)
};

// Sets up enough of the game to build its real screens: content, sprite sheets, animations, a
// settings file, the host bridge and the player's progress. The helpers below then show a scene,
// put the ring on a named button, move it one step and report where it landed.
class FocusNeighboursTest : public mbtest::EngineTest {
 protected:
  void SetUp() override {
    // The content root comes first, since the sheets and animation files loaded below are found
    // through it.
    FileUtils::shared().setContentRoot(std::string(MB_BINARY_DIR) + "/content");
    // No check here looks at a picture, only at names and at where the ring goes, so decoding
    // pixels would be wasted time.
    TextureCache::shared().setDecodePixels(false);
    // The lists are those of the game's own loading screen, so a sheet or animation added there is
    // loaded here without a change to this test.
    for (const auto& sheet : LoadingSceneContent::kSheets)
      SpriteFrameCache::shared().addSpriteFramesWithFile(sheet.descriptor);
    for (const char* file : LoadingSceneContent::kAnimationFiles)
      ASSERT_TRUE(ArmatureDataManager::shared().addArmatureFileInfo(file)) << file;
    // The settings are kept in a temporary folder of this test, so the walk neither reads nor
    // changes what a player or another test has stored.
    dir_ = mbtest::makeTempFolder("mb_focus");
    ASSERT_TRUE(SettingsStore::shared().open((dir_ / "settings.txt").string()));
    HostBridge::install(std::make_unique<DesktopHostBridge>());
    // The recording backend takes the place of a real audio device, so the screens can start their
    // music and effects on a machine without sound.
    AudioEngine::shared().setBackend(std::make_unique<RecordingBackend>());
    // Three tollgates open and souls to spend, so the screens show their buttons.
    Global* g = Global::init();
    g->heroSoul = 100000;
    // Tollgate 1 needs no unlocking; together with 2 and 3 that makes the three open ones.
    for (int t = 2; t <= 3; ++t) g->unLockTollgate(t);
    // The hooks hold plain pointers to members of this fixture. Screens built from them must be
    // gone before the fixture is, which the engine's TearDown sees to.
    hooks.settings = &settings;
    hooks.bindings = &bindings;
    hooks.focus = &focus;
    hooks.changed = [] {};
    hooks.setWindowScale = [](float) {};  // a window of its own: the scale row is there
    setOptionsOpener([] {});  // as on the desktop: the main menu and pause show "Options"
  }
  // The opener is set for the whole process, so it is cleared for later tests. The engine is taken
  // down before the folder is deleted, as the settings file in there is open until then. The error
  // code form of remove_all keeps a failed delete from throwing out of TearDown.
  void TearDown() override {
    setOptionsOpener(nullptr);
    EngineTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void show(Scene* scene) {
    // An ASSERT in a helper leaves only the helper, so a null scene is reported here and never
    // reaches the Director.
    ASSERT_NE(scene, nullptr);
    Director::shared().runWithScene(scene);
    // Where the ring goes depends on where the buttons stand, so measuring in the middle of an
    // entrance move could give other neighbours.
    frames(120);  // past the screens' entrance moves
  }
  // The refresh comes before the name is read, so the answer fits the screen as it is now and not
  // as it was when the ring last moved.
  std::string focusedName() {
    focus.refresh();
    return focus.focused() ? focus.focused()->getName() : "";
  }
  std::string after(const std::string& from, Step step) {
    // Putting the ring on `from` first makes every step independent of the one before. If there is
    // no such button, the text returned matches no name in the tables, and the failure message
    // tells which button was missing.
    if (!focus.focusNamed(from)) return "(no " + from + ")";
    focus.move(step);
    return focusedName();
  }

  std::filesystem::path dir_;
  // One ring serves all the screens in turn. It is also the one handed to the options and controls
  // screens through the hooks.
  MenuFocus focus;
  DesktopSettings settings;
  Bindings bindings;
  OptionsHooks hooks;
};

// Each screen is checked in both directions: every named target must have a row, and every row
// must name a button that can take the ring. A button added, removed or renamed therefore fails
// here until the table follows.
TEST_F(FocusNeighboursTest, EveryScreensRingMovesToTheExpectedNeighbour) {
  const ScreenCase cases[] = {
      {"options",
       [this] { return OptionsScreen::createScene(hooks); },
       {
           // One row a choice under the top bar: down from Back reaches the first row, up from the
           // first row the top bar, and left and right stay in their row.
           {"vibration", "vibration", "vibration", "onScreenControls", "vibration"},
           {"onScreenControls", "onScreenControls", "onScreenControls", "story", "vibration"},
           {"story", "story", "story", "screenShake", "onScreenControls"},
           {"screenShake", "screenShake", "screenShake", "soulGain", "story"},
           {"soulGain", "soulGain", "soulGain", "scale", "screenShake"},
           {"scale", "scale", "scale", "fullscreen", "soulGain"},
           {"fullscreen", "fullscreen", "fullscreen", "mute", "scale"},
           {"mute", "mute", "mute", "sfxDown", "fullscreen"},
           {"sfxUp", "sfxDown", "sfxUp", "musicUp", "mute"},
           {"sfxDown", "sfxDown", "sfxUp", "musicDown", "mute"},
           {"musicUp", "musicDown", "musicUp", "controls", "sfxUp"},
           {"musicDown", "musicDown", "musicUp", "controls", "sfxDown"},
           {"back", "back", "controls", "back", "musicDown"},
           {"controls", "back", "controls", "controls", "musicUp"},
       }},
      {"controls",
       [this] { return ControlsScreen::createScene(hooks); },
       {
           // Two columns, keys and gamepad buttons: up and down keep the column.
           {"pad_pause", "key_pause", "pad_pause", "pad_skill4", "pad_pause"},
           {"key_pause", "key_pause", "pad_pause", "key_skill4", "key_pause"},
           {"pad_skill4", "key_skill4", "pad_skill4", "pad_skill3", "pad_pause"},
           {"key_skill4", "key_skill4", "pad_skill4", "key_skill3", "key_pause"},
           {"pad_skill3", "key_skill3", "pad_skill3", "pad_skill2", "pad_skill4"},
           {"key_skill3", "key_skill3", "pad_skill3", "key_skill2", "key_skill4"},
           {"pad_skill2", "key_skill2", "pad_skill2", "pad_skill1", "pad_skill3"},
           {"key_skill2", "key_skill2", "pad_skill2", "key_skill1", "key_skill3"},
           {"pad_skill1", "key_skill1", "pad_skill1", "pad_attack", "pad_skill2"},
           {"key_skill1", "key_skill1", "pad_skill1", "key_attack", "key_skill2"},
           {"pad_attack", "key_attack", "pad_attack", "pad_down", "pad_skill1"},
           {"key_attack", "key_attack", "pad_attack", "key_down", "key_skill1"},
           {"pad_down", "key_down", "pad_down", "pad_up", "pad_attack"},
           {"key_down", "key_down", "pad_down", "key_up", "key_attack"},
           {"pad_up", "key_up", "pad_up", "pad_right", "pad_down"},
           {"key_up", "key_up", "pad_up", "key_right", "key_down"},
           {"pad_right", "key_right", "pad_right", "pad_left", "pad_up"},
           {"key_right", "key_right", "pad_right", "key_left", "key_up"},
           {"pad_left", "key_left", "pad_left", "defaults", "pad_right"},
           {"key_left", "key_left", "pad_left", "defaults", "key_right"},
           {"defaults", "back", "defaults", "defaults", "pad_left"},
           {"back", "back", "defaults", "back", "key_left"},
       }},
      {"quit",
       [] { return QuitDialog::createScene([] {}); },
       {
           {"noButton", "yesButton", "noButton", "noButton", "noButton"},
           {"yesButton", "yesButton", "noButton", "yesButton", "yesButton"},
       }},
      {"pause overlay",
       [] {
         // createScene() takes no tollgate, so the battle to build is chosen through Global. This
         // happens inside the maker, after the engine's restart and just before the scene is
         // created.
         Global::init()->currentTollgate = 1;
         return GameScene::createScene();
       },
       {
           {"resume", "resume", "resume", "resume", "menu"},
           {"menu", "menu", "options", "resume", "menu"},
           {"options", "menu", "options", "resume", "options"},
       },
       "pauseButton"},
      {"main menu",
       [] { return MainMenu::createScene(); },
       {
           // "Options" bottom left and the two switches bottom right make one row.
           {"play", "play", "play", "play", "music"},
           {"options", "options", "music", "play", "options"},
           {"music", "options", "sound", "play", "music"},
           {"sound", "music", "sound", "play", "sound"},
       }},
      {"map",
       [] { return MapScene::createScene(); },
       {
           // The top bar; down goes to the open tollgates (unnamed markers, walked in playing order
           // by left and right).
           {"mapButton", "skillButton", "mapButton", "mapButton", ""},
           {"skillButton", "statusButton", "mapButton", "skillButton", ""},
           {"statusButton", "return", "skillButton", "statusButton", ""},
           {"return", "return", "statusButton", "return", ""},
       }},
      {"attribute",
       [] { return AttributeScene::createScene(); },
       {
           {"atkAddButton", "atkAddButton", "atkAddButton", "bloodAddButton", "atkAddButton"},
           {"bloodAddButton", "bloodAddButton", "bloodAddButton", "lifeAddButton", "atkAddButton"},
           {"lifeAddButton", "lifeAddButton", "lifeAddButton", "skillButton", "bloodAddButton"},
           {"mapButton", "skillButton", "mapButton", "mapButton", "lifeAddButton"},
           {"skillButton", "statusButton", "mapButton", "skillButton", "lifeAddButton"},
           {"statusButton", "back", "skillButton", "statusButton", "lifeAddButton"},
           {"back", "back", "statusButton", "back", "lifeAddButton"},
       }},
      {"skill",
       [] { return SkillScene::createScene(); },
       {
           // Two skills a row, each with its level-up button, then two rows of combo steps.
           {"comboLock12", "comboLock11", "comboLock12", "comboLock6", "comboLock12"},
           {"comboLock11", "comboLock10", "comboLock12", "comboButton5", "comboLock11"},
           {"comboLock10", "comboLock9", "comboLock11", "comboButton4", "comboLock10"},
           {"comboLock9", "comboLock8", "comboLock10", "comboButton3", "comboLock9"},
           {"comboLock8", "comboLock7", "comboLock9", "comboButton2", "comboLock8"},
           {"comboLock7", "comboLock7", "comboLock8", "comboButton1", "comboLock7"},
           {"comboLock6", "comboButton5", "comboLock6", "levelupButton6", "comboLock12"},
           {"comboButton12", "comboLock11", "comboButton12", "comboLock6", "comboButton12"},
           {"comboButton11", "comboLock10", "comboLock12", "comboButton5", "comboButton11"},
           {"comboButton10", "comboLock9", "comboLock11", "comboButton4", "comboButton10"},
           {"comboButton9", "comboLock8", "comboLock10", "comboButton3", "comboButton9"},
           {"comboButton8", "comboLock7", "comboLock9", "comboButton2", "comboButton8"},
           {"comboButton7", "comboButton7", "comboLock8", "comboButton1", "comboButton7"},
           {"comboButton6", "comboButton5", "comboButton6", "levelupButton6", "comboLock12"},
           {"comboButton5", "comboButton4", "comboLock6", "skill6Button", "comboLock11"},
           {"comboButton4", "comboButton3", "comboButton5", "skill6Button", "comboLock10"},
           {"comboButton3", "comboButton2", "comboButton4", "levelupButton5", "comboLock9"},
           {"comboButton2", "comboButton1", "comboButton3", "skill5Button", "comboLock8"},
           {"comboButton1", "comboButton1", "comboButton2", "skill5Button", "comboLock7"},
           {"levelupButton6", "skill6Button", "levelupButton6", "levelupButton4", "comboLock6"},
           {"levelupButton5", "skill5Button", "skill6Button", "levelupButton3", "comboButton3"},
           {"levelupButton4", "skill4Button", "levelupButton4", "levelupButton2", "levelupButton6"},
           {"levelupButton3", "skill3Button", "skill4Button", "levelupButton1", "levelupButton5"},
           {"levelupButton2", "skill2Button", "levelupButton2", "skillButtonUI", "levelupButton4"},
           {"levelupButton1", "skill1Button", "skill2Button", "statusButton", "levelupButton3"},
           {"skill6Button", "levelupButton5", "levelupButton6", "skill4Button", "comboButton4"},
           {"skill5Button", "skill5Button", "levelupButton5", "skill3Button", "comboButton1"},
           {"skill4Button", "levelupButton3", "levelupButton4", "skill2Button", "skill6Button"},
           {"skill3Button", "skill3Button", "levelupButton3", "skill1Button", "skill5Button"},
           {"skill2Button", "levelupButton1", "levelupButton2", "statusButton", "skill4Button"},
           {"skill1Button", "skill1Button", "levelupButton1", "backButton", "skill3Button"},
           {"mapButton", "skillButtonUI", "mapButton", "mapButton", "levelupButton2"},
           {"skillButtonUI", "statusButton", "mapButton", "skillButtonUI", "levelupButton2"},
           {"statusButton", "backButton", "skillButtonUI", "statusButton", "levelupButton1"},
           {"backButton", "backButton", "statusButton", "backButton", "skill1Button"},
       }},
      {"level up",
       [] { return LevelUpScene::createScene(1); },
       {
           {"noButton", "yesButton", "noButton", "noButton", "noButton"},
           {"yesButton", "yesButton", "noButton", "yesButton", "yesButton"},
       }},
      {"combo unlock",
       [] { return ComboUnlockScene::createScene(); },
       {
           {"noButton", "yesButton", "noButton", "noButton", "noButton"},
           {"yesButton", "yesButton", "noButton", "yesButton", "yesButton"},
       }},
  };
  for (const ScreenCase& c : cases) {
    // Failures name the screen as well as the button, which matters because "noButton",
    // "yesButton", "mapButton" and others occur on more than one screen.
    SCOPED_TRACE(c.name);
    // Each screen begins on a restarted engine, so no scene, touch or running action of the
    // previous case can affect its walk.
    restartEngine();
    show(c.make());
    // Only the pause overlay uses this. Its buttons do not come with the battle scene's first
    // frames but after a tap on "pauseButton", so the tap has to come before the targets are
    // collected.
    if (c.tapFirst) {
      Node* node = Director::shared().getRunningScene()->findDescendant(c.tapFirst);
      ASSERT_NE(node, nullptr) << c.tapFirst;
      MenuFocus::tap(node);
      // The overlay gets 30 frames to open and settle before its buttons are looked at.
      frames(30);
    }
    // The ring was last used on the previous screen, so its targets are collected anew before they
    // are listed.
    focus.refresh();
    // Every named button of the screen has its line.
    for (Node* node : focus.targets()) {
      const std::string name = node->getName();
      // A target without a name cannot be put in the table, so it counts as listed from the start.
      // The map's tollgate markers pass this way.
      bool listed = name.empty();
      // One matching row is enough, and `listed` stays true once it is set.
      for (const Neighbours& n : c.table) listed = listed || name == n.from;
      EXPECT_TRUE(listed) << name << " has no line in the table";
    }
    for (const Neighbours& n : c.table) {
      // Pairs each arrow with its column. For "sfxUp" on the options screen that gives left to
      // "sfxDown", right staying on "sfxUp", up to "musicUp" and down to "mute".
      const std::pair<Step, const char*> steps[] = {
          {Step::Left, n.left}, {Step::Right, n.right}, {Step::Up, n.up}, {Step::Down, n.down}};
      // These words are used only in the failure text and must keep the order of `steps`, as both
      // are read with the same index.
      const char* arrows[] = {"left", "right", "up", "down"};
      // EXPECT and not ASSERT, so a changed layout reports all of its wrong neighbours in one run
      // and the table can be corrected in one go.
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after(n.from, steps[i].first), steps[i].second)
            << arrows[i] << " from " << n.from;
    }
  }
}

}  // namespace
