// What the state dump shows of the screen on top, for scripted runs.
#include "ScreenTestSupport.h"
#include "engine/automation/StateDump.h"
#include "game/screens/ScreenDump.h"

namespace {

using screentest::ScreenTest;

// Checks the "screen" part of the state dump against screens shown in a known game state. Each
// test sets Global first, shows a screen with show() and then calls screen(), which builds a new
// dump, so a result taken earlier does not follow a later change of screen.
class ScreenDumpTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  // at() throws when the key is missing, which fails the test instead of comparing against null.
  static nlohmann::json screen() { return mb::buildStateDump().at("screen"); }
};

TEST_F(ScreenDumpTest, TheMapTellsItsOpenTollgatesAndTheChoice) {
  Global::init()->unLockTollgate(2);
  ASSERT_NE(show<mb::Layer>(Screen::Map), nullptr);
  nlohmann::json s = screen();
  EXPECT_EQ(s.at("class"), "MapScene");
  EXPECT_EQ(s.at("openTollgates"), nlohmann::json({1, 2}));
  EXPECT_EQ(s.at("tollgateChosen"), false);
}

TEST_F(ScreenDumpTest, TheAttributeAndSkillScreensTellTheirLabels) {
  Global::init()->heroSoul = 700;
  ASSERT_NE(show<mb::Layer>(Screen::Attribute), nullptr);
  nlohmann::json s = screen();
  // Labels are dumped as the text on screen, hence strings; levels offered and prices are numbers.
  EXPECT_EQ(s.at("labels").at("life"), "200");
  EXPECT_EQ(s.at("labels").at("soul"), "700");
  EXPECT_EQ(s.at("addButtonsShown"), nlohmann::json({true, true, true}));

  ASSERT_NE(show<mb::Layer>(Screen::Skill), nullptr);
  s = screen();
  EXPECT_EQ(s.at("class"), "SkillScene");
  EXPECT_EQ(s.at("soulNum"), "700");
  EXPECT_EQ(s.at("levels").at("levellabel3"), "1");
  EXPECT_EQ(s.at("locksShown").at("comboLock6"), true);
}

TEST_F(ScreenDumpTest, TheDialogsTellWhatTheyOffer) {
  // Skill 3 at level 2 is offered level 3 for 1600, 200 more than the 1400 asked at level 1.
  Global::init()->skill3SkillLevel = 2;
  ASSERT_NE(show<mb::Layer>(Screen::LevelUp, 3), nullptr);
  nlohmann::json s = screen();
  EXPECT_EQ(s.at("class"), "LevelUpScene");
  EXPECT_EQ(s.at("offeredLevel"), 3);
  EXPECT_EQ(s.at("price"), 1600);

  // False means unlocked, so the lowest step still locked is 7.
  Global::init()->comboLock6 = false;
  ASSERT_NE(show<mb::Layer>(Screen::ComboUnlock), nullptr);
  s = screen();
  EXPECT_EQ(s.at("offeredStep"), 7);
  EXPECT_EQ(s.at("price"), 300);
}

TEST_F(ScreenDumpTest, DuringATransitionTheIncomingScreenIsShown) {
  ASSERT_NE(show<mb::Layer>(Screen::Map), nullptr);
  ASSERT_TRUE(followRoute(Screen::Map, "return"));
  // One frame brings the fade in but does not finish it.
  frames(1);
  ASSERT_NE(transition(), nullptr);
  EXPECT_EQ(screen().at("class"), "MainMenu");
}

}  // namespace
