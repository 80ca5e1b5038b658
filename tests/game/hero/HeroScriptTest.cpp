// The automation path: a script moves the joystick and taps the buttons of a bare stage
// holding the hero, its controls and the joystick, and the state dump shows the result.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/automation/Script.h"
#include "engine/automation/StateDump.h"
#include "engine/sprite/Sprite.h"
#include "game/hero/BattleField.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Joystick.h"
#include "platform/desktop/HeadlessRunner.h"
#include "tests/game/hero/HeroTestSupport.h"

namespace {

// The hero with its controls in an otherwise empty layer; each frame steps the physics and
// passes the joystick's down push to the hero, as a battle would.
class HeroStage : public mb::Layer, public BattleField {
 public:
  // The arena owns the stage, so the test must add it to the scene before the pointer outlives the
  // current frame.
  static HeroStage* create() { return mb::makeAutoreleased<HeroStage>(); }
  void addSwordFly(mb::Sprite* sword) override { addChild(sword); }
  // Keeps plain pointers that it does not own. The frame callback is scheduled only after all four
  // are set, so it can use them without null checks.
  void wire(mb::PhysicsWorld* w, Hero* h, ControllerScene* c, Joystick* r) {
    world = w;
    hero = h;
    controller = c;
    joystick = r;
    scheduleEveryFrame("stage.frame", [this](float) {
      world->step(0.02f);
      hero->downPressed = joystick->verticalDirection == Joystick::kDown;
    });
  }
  mb::PhysicsWorld* world = nullptr;
  Hero* hero = nullptr;
  ControllerScene* controller = nullptr;
  Joystick* joystick = nullptr;
};

class HeroScriptTest : public herotest::HeroTest {
 protected:
  // The registered dump functions capture raw pointers to the nodes and to this fixture, so they
  // are removed before the base teardown takes those objects apart.
  void TearDown() override {
    for (const char* key : {"hero", "rocker", "controller", "sounds"})
      mb::DumpRegistry::shared().remove(key);
    HeroTest::TearDown();
  }
  // Parsing runs with exceptions off. A missing or malformed file comes back as a discarded value,
  // which callers must check before indexing.
  static nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
  }
};

TEST_F(HeroScriptTest, ScriptDrivesTheHeroAndTheDumpShowsIt) {
  HeroStage* stage = HeroStage::create();
  scene->addChild(stage);
  // The fixture's pull of -2000 would make the hero fall, as this stage has no ground to hold him.
  world->setGravity({0, 0});
  Hero* hero = addHero(stage);
  ASSERT_NE(hero, nullptr);
  ControllerScene* controller = ControllerScene::create();
  stage->addChild(controller, 100);
  controller->setHero(hero);
  Joystick* joystick =
      Joystick::withCenter({100, 100}, 60, mb::Sprite::create(), mb::Sprite::create(), false);
  stage->addChild(joystick, 101);
  controller->setJoystick(joystick);
  stage->wire(world.get(), hero, controller, joystick);

  mb::DumpRegistry::shared().add("hero", [hero] { return hero->toJson(); });
  mb::DumpRegistry::shared().add("rocker", [joystick] { return joystick->toJson(); });
  mb::DumpRegistry::shared().add("controller", [controller] { return controller->toJson(); });
  mb::DumpRegistry::shared().add("sounds", [this] { return audio->toJson(4); });

  const std::string dir = ::testing::TempDir();
  const std::string first = dir + "hero_script_1.json";
  const std::string second = dir + "hero_script_2.json";
  // The stick is pushed down at frame 31 and the attack comes at 33. The two frames between let
  // the joystick work out its code and the stage copy it to the hero. Each dump comes two frames
  // after its tap, well inside a 12-frame attack, and the second one precedes the release at 36.
  mb::ParsedScript script = mb::parseScript(
      "at 2 tap attack\n"
      "at 4 dump " +
      first +
      "\n"
      "at 30 touch 1 begin 100 100\n"
      "at 31 touch 1 move 100 30\n"
      "at 33 tap attack\n"
      "at 35 dump " +
      second +
      "\n"
      "at 36 touch 1 end 100 30\n"
      "at 40 quit\n");
  ASSERT_TRUE(script.ok()) << script.error;
  mb::desktop::ScriptPlayer player(std::move(script), nullptr);
  // Commands due at frame f run before that frame's update, so the update already sees them. Only
  // the script's quit line or a failed command ends the loop.
  for (long f = 0;; ++f) {
    bool quit = false;
    ASSERT_EQ(player.runDue(f, quit), 0);
    if (quit) break;
    mb::Director::shared().mainLoop();
  }

  const nlohmann::json a = readJson(first);
  ASSERT_FALSE(a.is_discarded());
  EXPECT_EQ(a["hero"]["movement"], "kan1");
  EXPECT_EQ(a["hero"]["state"], HERO_ATTACK);
  EXPECT_EQ(a["controller"]["comboKan"], 2);
  EXPECT_EQ(a["rocker"]["verticalDirection"], 0);
  // Also guards the index below: on an empty list, size() - 1 would wrap round to a huge number.
  ASSERT_GE(a["sounds"].size(), 2u);
  EXPECT_EQ(a["sounds"][a["sounds"].size() - 1]["path"], "music/kan1.mp3");

  const nlohmann::json b = readJson(second);
  ASSERT_FALSE(b.is_discarded());
  EXPECT_EQ(b["rocker"]["verticalDirection"], Joystick::kDown);
  // The finger is at y 30, 70 below the centre. The stick stops at the radius of 60, so y is 100 -
  // 60 = 40.
  EXPECT_EQ(b["rocker"]["stickPoint"], nlohmann::json::array({100.0, 40.0}));
  EXPECT_EQ(b["hero"]["downPressed"], true);
  // The same attack button gives a different move from the first dump because down is held, and
  // the combo count is back at 0.
  EXPECT_EQ(b["hero"]["movement"], "feralswipe");
  EXPECT_EQ(b["controller"]["comboKan"], 0);
  EXPECT_EQ(b["sounds"][b["sounds"].size() - 1]["path"], "music/skill5.mp3");
  EXPECT_EQ(joystick->verticalDirection, 0);  // released at frame 36
}

}  // namespace
