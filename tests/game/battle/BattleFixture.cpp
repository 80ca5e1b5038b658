/*
 * Builds a complete battle from generated content and gives tests handles to drive it and read its
 * results. SetUp opens the scratch folder and settings first, then registers frames, pictures and
 * armatures, and last installs the recorders and fixes the clock and random seed. A test then
 * calls startBattle, which fills the shared `battle` pointer that the placing, joystick and panel
 * helpers dereference, so none of those may run before it. The sound and host helpers read the
 * recorders, while the stored-value helpers reopen the settings file from disk.
 */
#include "BattleFixture.h"

#include <unistd.h>

#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Widget.h"
#include "game/app/Global.h"
#include "game/effects/LastingAnimations.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

namespace battletest {

namespace {

// MB_SOURCE_DIR has to be a string literal supplied by the build, because it is joined to the path
// by literal concatenation.
const std::string kDataRoot = MB_SOURCE_DIR "/tests/game/battle/data";

// The name points at a string literal, so a Movement can be copied freely without owning anything.
struct Movement {
  const char* name;
  int frames;
  bool loop;
};

// The hero's list is built once by a lambda called on the spot. Movements that must come to an end
// are not looped, and here that includes "run", which does loop for enemies.
const std::vector<Movement> kHeroMovements = [] {
  std::vector<Movement> m = {{"zhunbei", 30, true},
                             {"run", 20, false},
                             {"tiao", 30, true},
                             {"jizhong", kActionFrames, false},
                             {"dao", kActionFrames, false}};
  for (const char* name : {"kan1",
                           "kan2",
                           "kan3",
                           "kan4",
                           "kan5",
                           "kan6",
                           "kan7",
                           "kan8",
                           "kan9",
                           "kan10",
                           "kan11",
                           "kan12",
                           "runkan",
                           "feralswipe",
                           "lunarpounce",
                           "savagefang",
                           "soultempest",
                           "rabidcyclone",
                           "risingmoonslash",
                           "kongzhongkan1",
                           "kongzhongkan2",
                           "kongzhongkan3",
                           "kongzhongkan4"})
    m.push_back({name, kActionFrames, false});
  return m;
}();

// Standing, running and airborne movements loop until something replaces them. The ones added
// below play once, for kActionFrames frames.
const std::vector<Movement> kEnemyMovements = [] {
  std::vector<Movement> m = {{"zhunbei", 30, true}, {"zhunbei2", 30, true},
                             {"run", 20, true},     {"run2", 20, true},
                             {"tiao", 30, true},    {"kongzhongzhunbei", 30, true}};
  for (const char* name : {"kan1", "kan2", "kan3", "kan4", "shoot", "kongzhongkan", "jizhong",
                           "jidao", "xuanzhuan", "dao", "yinshen"})
    m.push_back({name, kActionFrames, false});
  return m;
}();

const std::vector<Movement> kEffectMovements = {{"play", 20, false}};

// The frame covers a whole new texture and is found by name in the sprite frame cache. Sizes are
// cut to whole pixels.
void addFrame(const std::string& name, float w, float h) {
  mb::Texture* texture = mb::Texture::create(static_cast<int>(w), static_cast<int>(h));
  mb::SpriteFrameCache::shared().addSpriteFrame(mb::SpriteFrame::createWithTexture(texture), name);
}

// Unlike addFrame, this registers in the texture cache, for pictures that are looked up as whole
// textures and not as sprite frames.
void addPicture(const std::string& name, float w, float h) {
  mb::TextureCache::shared().addTexture(
      name, mb::Texture::create(static_cast<int>(w), static_cast<int>(h)));
}

// One armature of one bone showing the frame `picture`, with the given movements.
void writeArmature(const std::filesystem::path& file, const std::string& name,
                   const std::string& picture, const std::vector<Movement>& movements) {
  // Starting from an explicit array keeps "movements" a JSON list even if no movement is given; a
  // default value would be written as null.
  nlohmann::json movementList = nlohmann::json::array();
  for (const Movement& m : movements)
    movementList.push_back({{"name", m.name}, {"duration", m.frames}, {"loop", m.loop}});
  // In this JSON library, a braced list made up only of string-and-value pairs becomes an object,
  // and other lists become arrays. The extra braces around the armature, the bone and the display
  // therefore make one-element arrays, such as "displays": [{"frame": "hero_pic.png"}].
  nlohmann::json doc = {{"version", 1},
                        {"armatures",
                         {{{"name", name},
                           {"bones", {{{"name", "body"}, {"displays", {{{"frame", picture}}}}}}},
                           {"movements", movementList}}}}};
  // The temporary stream closes at the end of the statement, so the file is fully written before
  // SetUp loads it.
  std::ofstream(file) << doc.dump(1);
}

// `movements` points at one of the constant lists above, which live as long as the program, so
// descriptions can share a list.
struct ArmatureDesc {
  std::string name;
  float w, h;
  const std::vector<Movement>* movements;
};

std::vector<ArmatureDesc> armatureDescs() {
  std::vector<ArmatureDesc> descs = {{"hero", kHeroPictureW, kHeroPictureH, &kHeroMovements}};
  for (const char* enemy :
       {"enemy1", "enemy2", "zhizhu", "BOSS1", "BOSS2", "BOSS3", "enemy7", "enemy8"})
    descs.push_back({enemy, kEnemyPictureW, kEnemyPictureH, &kEnemyMovements});
  for (const char* effect :
       {"swordLight", "explosionHit", "explosionHitHero", "HeroBeenHitEffect", "JumpUp", "JumpDown",
        "TiaoXiaKan", "enemyShowAir", "enemyShowLand", "enemyBeenHitBlood1", "enemyBeenHitBlood2",
        "enemyBeenHitBlood3", "enemyBeenHitBlood4", "enemyBeenHitBlood5", "enemyBeenHitBlood6",
        "spiderSilk"})
    descs.push_back({effect, 40, 40, &kEffectMovements});
  return descs;
}

}  // namespace

// On the test's own services, which start empty.
void BattleTest::SetUp() {
  mb::LogBook::shared().setEcho(false);
  // The process id and test name keep tests running at the same time out of each other's folders.
  // Names of parameterized tests contain a slash, as in "Name/0", so the folder can be nested and
  // needs create_directories.
  scratch = std::filesystem::temp_directory_path() /
            ("moonblade-battle-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // A folder left by an earlier run with the same id and name would bring its old settings along,
  // so it is cleared before the store opens.
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  ASSERT_TRUE(mb::SettingsStore::shared().open(settingsPath()));
  mb::FileUtils::shared().setContentRoot(kDataRoot);

  // Each set has five layers. For set 2, map2_5.png is 800 wide, while map2_4.png to map2_1.png
  // are 1600, twice that width.
  for (int set = 1; set <= 5; ++set) {
    const std::string prefix = "map" + std::to_string(set);
    addFrame(prefix + "_5.png", 800, 480);
    for (const char* layer : {"_4.png", "_3.png", "_2.png", "_1.png"})
      addFrame(prefix + layer, kMapWidth, 480);
  }
  addFrame("control_joystick.png", 60, 60);
  addFrame("control_baseboard.png", 120, 120);
  addFrame("swordFly.png", 100, 30);
  addFrame("darts.png", 20, 20);
  for (const char* portrait : {"heroPortrait1.png", "heroPortrait2.png", "heroPortrait3.png"})
    addPicture(portrait, 80, 80);
  addPicture("hudBar.png", 200, 16);
  addPicture("digits.png", 160, 24);
  addPicture("comboPic.png", 100, 40);
  addPicture("panelBg.png", 500, 320);
  addPicture("star.png", 60, 60);

  for (const ArmatureDesc& desc : armatureDescs()) {
    // The same name goes into the frame cache and the armature file, which is how the bone finds
    // its picture: "enemy1" uses enemy1_pic.png.
    const std::string picture = desc.name + "_pic.png";
    addFrame(picture, desc.w, desc.h);
    const std::filesystem::path file = scratch / (desc.name + ".ExportJson");
    writeArmature(file, desc.name, picture, *desc.movements);
    ASSERT_TRUE(mb::ArmatureDataManager::shared().addArmatureFileInfo(file.string())) << desc.name;
  }

  auto backend = std::make_unique<mb::RecordingBackend>();
  // Ownership moves to the engine on the next line, so `audio`, like `host` below, is only a view
  // and is valid while that object stays installed.
  audio = backend.get();
  mb::AudioEngine::shared().setBackend(std::move(backend));
  auto bridge = std::make_unique<mb::DesktopHostBridge>();
  host = bridge.get();
  mb::HostBridge::install(std::move(bridge));
  // A pinned clock and a fixed seed make times and random draws repeat from run to run. An
  // additional draw anywhere in the game shifts all later ones.
  mb::GameClock::shared().pin(kClockStart);
  srand48(1);
}

void BattleTest::TearDown() {
  // The pointer is dropped before the engine is torn down. The folder goes last because the
  // settings file opened in SetUp lies in it.
  battle = nullptr;
  EngineTest::TearDown();
  std::filesystem::remove_all(scratch);
}

GameScene* BattleTest::startBattle(int tollgate) {
  // The scene takes no tollgate argument, so the number goes in through Global and must be set
  // before createScene.
  Global::init()->currentTollgate = tollgate;
  mb::Scene* scene = GameScene::createScene();
  EXPECT_NE(scene, nullptr);
  // ASSERT macros cannot be used in a function that returns a value, so failure is recorded by
  // EXPECT and reported to the caller as null.
  if (!scene) return nullptr;
  mb::Director::shared().runWithScene(scene);
  frame();
  battle = GameScene::running();
  EXPECT_NE(battle, nullptr);
  return battle;
}

// This reaches only timers of the battle layer itself. The hero's own timers keep running until a
// test unschedules them.
void BattleTest::freezeBattleTimers() { battle->unscheduleAll(); }

Enemy* BattleTest::placeEnemy(int kind, mb::Vec2 at) {
  Enemy* enemy = battle->makeEnemy(kind, battle->hero);
  EXPECT_NE(enemy, nullptr);
  if (!enemy) return nullptr;
  battle->addChild(enemy, 0);
  enemy->setScale(0.7f);
  enemy->setPosition(at);
  // Both timers belong to the enemy, so freezeBattleTimers would not stop them.
  enemy->unschedule("update");
  enemy->unschedule("AIConduct");
  // The list and both counters move together, as for an enemy the battle spawned itself. Adding
  // only the child would leave the counts out of step with the stage.
  battle->enemyList.push_back(enemy);
  ++battle->spawnedEnemyNum;
  ++battle->aliveEnemyNum;
  return enemy;
}

mb::Sprite* BattleTest::addDart(mb::Vec2 at, mb::Size size) {
  mb::Sprite* dart = mb::Sprite::createWithTexture(
      mb::Texture::create(static_cast<int>(size.width), static_cast<int>(size.height)));
  battle->addChild(dart, 0);
  dart->setPosition(at);
  battle->dartList.push_back(dart);
  return dart;
}

mb::Armature* BattleTest::addSilk(mb::Vec2 at) {
  SpiderSilk* silk = SpiderSilk::create();
  EXPECT_NE(silk, nullptr);
  battle->addChild(silk, 0);
  silk->setPosition(at);
  battle->silkList.push_back(silk);
  return silk;
}

mb::Sprite* BattleTest::addSword(mb::Vec2 at) {
  mb::Sprite* sword = mb::Sprite::createWithSpriteFrameName("swordFly.png");
  // addSwordFly takes the sword into the battle, so nothing is added or listed here. The position
  // is set afterwards so that `at` has the last word.
  battle->addSwordFly(sword);
  sword->setPosition(at);
  return sword;
}

void BattleTest::holdStick(mb::Vec2 offset) {
  // The stick point is written directly, without a touch, and stays until releaseStick. With the
  // centre at (100, 100), an offset of (30, 0) gives (130, 100).
  battle->joystick->stickPoint = battle->joystick->centerPoint + offset;
}

void BattleTest::releaseStick() { battle->joystick->stickPoint = battle->joystick->centerPoint; }

void BattleTest::tap(mb::Vec2 at) {
  // Both phases use the same touch id, so the end belongs to the touch that began. No frame passes
  // between them.
  mb::Director::shared().handleTouch(mb::TouchPhase::Began, 7, at);
  mb::Director::shared().handleTouch(mb::TouchPhase::Ended, 7, at);
}

mb::Vec2 BattleTest::centreOf(mb::Node* node) {
  const mb::Size size = node->getContentSize();
  // Half the content size is the centre in the node's own coordinates, so the result does not
  // depend on the anchor point. A 160 by 24 node converts (80, 12).
  return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

int BattleTest::countPanels(const std::string& path) const {
  int n = 0;
  for (mb::Node* child : battle->getChildren())
    if (auto* widget = dynamic_cast<mb::Widget*>(child); widget && widget->layoutFile() == path)
      ++n;
  return n;
}

mb::Widget* BattleTest::panel(const std::string& path) const {
  // Only direct children are searched, and the first match in child order wins. Null means that no
  // such panel is open.
  for (mb::Node* child : battle->getChildren())
    if (auto* widget = dynamic_cast<mb::Widget*>(child); widget && widget->layoutFile() == path)
      return widget;
  return nullptr;
}

// Entries look like "Game Over 7". The desktop host keeps only its latest calls, so a very long
// run no longer shows the earliest ones.
std::vector<std::string> BattleTest::hostEvents() const {
  std::vector<std::string> out;
  for (const auto& call : host->calls())
    out.push_back(call.text + " " + std::to_string(call.number));
  return out;
}

std::vector<std::string> BattleTest::soundsPlayed() const {
  std::vector<std::string> out;
  // Repeats are kept in call order, so a test can count how often a sound played.
  for (const mb::AudioCall& call : audio->calls())
    if (call.call == "playEffect") out.push_back(call.path);
  return out;
}

std::vector<std::string> BattleTest::musicStarted() const {
  std::vector<std::string> out;
  for (const mb::AudioCall& call : audio->calls())
    if (call.call == "playBackgroundMusic")
      out.push_back(call.path + (call.loop ? " loop=1" : " loop=0"));
  return out;
}

int BattleTest::storedInt(const std::string& key, int fallback) const {
  // A new store sees only what has reached the disk, so a value changed in memory but not saved
  // shows up as a failure. A fallback outside the valid range, such as -1, reveals a missing key.
  mb::SettingsStore fresh;
  EXPECT_TRUE(fresh.open(settingsPath()));
  return fresh.getInt(key, fallback);
}

// A missing key cannot be told from a stored value equal to the fallback, so pass the opposite of
// the value you expect.
bool BattleTest::storedBool(const std::string& key, bool fallback) const {
  mb::SettingsStore fresh;
  EXPECT_TRUE(fresh.open(settingsPath()));
  return fresh.getBool(key, fallback);
}

}  // namespace battletest
