// The skill screen on the fixture layout: rows, locks, the preview hero's demonstrations,
// the flying sword, the refreshes after a dialog, the dart marker and the navigation.
#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/sprite/Sprite.h"
#include "game/hero/Hero.h"
#include "game/screens/SkillScene.h"

namespace {

using screentest::ScreenTest;

// Tests prepare the game state, build the screen from it, then drive it by taps and read its
// widgets, its preview hero and the recorded host and audio calls. State meant to appear in the
// rows must be set before open(), because later changes reach the screen only through its
// refreshes.
class SkillSceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  SkillScene* open() {
    SkillScene* screen = show<SkillScene>(Screen::Skill);
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  // A flying sword is told apart by its mirrored scale of exactly -1 among the layer's direct
  // children. Sprites with another scale are left out. The list keeps the order of the children,
  // so the older sword comes first.
  static std::vector<mb::Sprite*> swords(mb::Node* layer) {
    std::vector<mb::Sprite*> out;
    for (mb::Node* child : layer->getChildren())
      if (auto* s = dynamic_cast<mb::Sprite*>(child); s && s->getScaleX() == -1) out.push_back(s);
    return out;
  }
  static std::string label(const std::string& name) {
    return find<mb::LabelAtlas>(name)->getStringValue();
  }
};

TEST_F(SkillSceneTest, RowsAndLocksFollowTheGameState) {
  Global* global = Global::init();
  global->heroSoul = 4321;
  global->skill2SkillLevel = 7;
  global->jumpDownSlashLevel = 4;
  global->comboLock6 = global->comboLock10 = false;
  global->saveHeroData();
  global->saveHeroSkillData();
  global->saveHeroComboData();
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter Skill 2"}));
  EXPECT_EQ(screen->skillCount, 6);
  EXPECT_EQ(screen->comboCount, 12);
  EXPECT_EQ(label("soulNum"), "4321");
  // Row 2 shows skill2SkillLevel and row 6 shows jumpDownSlashLevel; the others were left at level
  // 1.
  const char* levels[] = {"1", "7", "1", "1", "1", "4"};
  for (int row = 1; row <= 6; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(label("levellabel" + std::to_string(row)), levels[row - 1]);
    auto* levelUp = find<mb::Button>("levelupButton" + std::to_string(row));
    // The tag is how a callback knows which row was pressed, so it has to match the number in the
    // name.
    EXPECT_EQ(levelUp->getTag(), row);
    // Row 2 is at level 7, the top, and has nothing more to buy.
    EXPECT_EQ(levelUp->isVisible(), row != 2);
    EXPECT_EQ(find<mb::Button>("skill" + std::to_string(row) + "Button")->getTag(), row);
  }
  for (int step = 1; step <= 12; ++step)
    EXPECT_EQ(find<mb::Button>("comboButton" + std::to_string(step))->getTag(), step);
  // Steps 1 to 5 have no lock, so the lock names start at 6.
  for (int step = 6; step <= 12; ++step) {
    auto* lock = find<mb::Button>("comboLock" + std::to_string(step));
    EXPECT_EQ(lock->getTag(), step);
    EXPECT_EQ(lock->isVisible(), step != 6 && step != 10) << step;
  }
  // No music of its own: the track of the screen before goes on.
  EXPECT_EQ(countCalls("playBackgroundMusic"), 0u);
}

TEST_F(SkillSceneTest, ThePreviewHeroFacesLeftAndShowsEachSkillAndComboStep) {
  // Open every step: on this layout a lock covers its combo button.
  for (int step = 6; step <= 12; ++step) *Global::init()->comboLockFor(step) = false;
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  Hero* hero = screen->previewHero;
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->getParent(), screen);
  EXPECT_EQ(hero->getPosition(), mb::Vec2(640, 130));
  // The negative x scale mirrors the hero to face left; his size is 0.9 both ways.
  EXPECT_FLOAT_EQ(hero->getScaleX(), -0.9f);
  EXPECT_FLOAT_EQ(hero->getScaleY(), 0.9f);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
  const char* skills[] = {"risingmoonslash", "savagefang", "soultempest",
                          "rabidcyclone",    "feralswipe", "lunarpounce"};
  for (int row = 1; row <= 6; ++row) {
    SCOPED_TRACE(row);
    tap(find<mb::Button>("skill" + std::to_string(row) + "Button"));
    // Checked before any frame runs: the tap itself starts the movement.
    EXPECT_EQ(hero->currentMovement(), skills[row - 1]);
    frames(20);  // the movement ends and the hero stands ready again
  }
  for (int step = 1; step <= 12; ++step) {
    SCOPED_TRACE(step);
    tap(find<mb::Button>("comboButton" + std::to_string(step)));
    EXPECT_EQ(hero->currentMovement(), "kan" + std::to_string(step));
    frames(20);
  }
}

TEST_F(SkillSceneTest, ALockCoveringItsComboButtonTakesTheTapButTheStepCanStillBeShown) {
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  auto* combo = find<mb::Button>("comboButton7");
  // The tap lands on the centre of the combo button, where the lock lies on top and takes it.
  tap(combo);
  frames(1);
  EXPECT_EQ(running(), "ComboUnlockScene");
  EXPECT_EQ(screen->previewHero->currentMovement(), "zhunbei");
  // Calls the handler directly to get past the lock. The tag of the button passed in, 7, picks
  // "kan7", and the preview hero can still be driven while the dialog is on top.
  screen->comboButtonCallBack(combo);
  EXPECT_EQ(screen->previewHero->currentMovement(), "kan7");
}

TEST_F(SkillSceneTest, EachPressOfSkillThreeSendsItsOwnSwordOffTheLeftEdge) {
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  auto* button = find<mb::Button>("skill3Button");
  tap(button);
  frames(10);
  tap(button);
  // Collected before another frame runs, so the second sword is still at its start, the hero's own
  // position.
  auto flying = swords(screen);
  ASSERT_EQ(flying.size(), 2u);
  EXPECT_EQ(flying[1]->getPosition(), mb::Vec2(640, 130));
  EXPECT_LT(flying[0]->getPositionX(), 640);
  frames(45);  // each flies on its own: the first is ten frames ahead
  EXPECT_LT(flying[0]->getPositionX(), flying[1]->getPositionX() - 100);
  // The second sword must still be on its way here, or the gap measured above would say nothing
  // about separate flights.
  EXPECT_GT(flying[1]->getPositionX(), -800);
  frames(60);
  // Both have had over a hundred frames by now and rest at the end of the path, with the height
  // unchanged.
  for (mb::Sprite* sword : swords(screen)) EXPECT_EQ(sword->getPosition(), mb::Vec2(-800, 130));
  EXPECT_EQ(swords(screen).size(), 2u);  // they stay until the screen goes
}

TEST_F(SkillSceneTest, AButtonWithAnUnknownTagOnlyLogs) {
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  mb::LogCapture log;
  auto* button = find<mb::Button>("skill1Button");
  // Skill tags run from 1 to 6, so 9 matches no row and the handler falls through to its log
  // message.
  button->setTag(9);
  tap(button);
  EXPECT_TRUE(log.contains("---SkillScene::skillButtonCallBack() error!---"));
  EXPECT_EQ(screen->previewHero->currentMovement(), "zhunbei");
  EXPECT_TRUE(swords(screen).empty());
}

TEST_F(SkillSceneTest, RefreshesShowWhatADialogChangedSoonAfterItCloses) {
  Global* global = Global::init();
  // Exactly the price of one combo step, 300, and of the level-up from 6 to 7, 200 * 6 + 1000 =
  // 2200. Both purchases together leave 0.
  global->heroSoul = 300 + 2200;
  global->skill1SkillLevel = 6;
  global->saveHeroData();
  global->saveHeroSkillData();
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);

  tap(find<mb::Button>("comboLock6"));
  frames(1);
  ASSERT_EQ(running(), "ComboUnlockScene");
  tap(find<mb::Button>("yesButton"));
  frames(1);
  // The same screen object is back, so what follows tests its refreshes and not a rebuild.
  ASSERT_EQ(mb::Director::shared().getRunningScene()->layer(), screen);
  EXPECT_TRUE(find<mb::Button>("comboLock6")->isVisible());  // not yet refreshed
  frames(12);                                                // within 0.2 s
  EXPECT_FALSE(find<mb::Button>("comboLock6")->isVisible());
  frames(12);  // and the soul within 0.4 s
  EXPECT_EQ(label("soulNum"), "2200");

  tap(find<mb::Button>("levelupButton1"));
  frames(1);
  ASSERT_EQ(running(), "LevelUpScene");
  tap(find<mb::Button>("yesButton"));
  // One frame for the dialog to go, then 24 frames, 0.4 s, for both refreshes to come round.
  frames(1 + 24);
  EXPECT_EQ(label("levellabel1"), "7");
  EXPECT_EQ(label("soulNum"), "0");
  // The level-up button stays until the screen is built again; then it opens the top state.
  EXPECT_TRUE(find<mb::Button>("levelupButton1")->isVisible());
  // A new screen reads level 7 while it is built and hides the button.
  ASSERT_NE(open(), nullptr);
  EXPECT_FALSE(find<mb::Button>("levelupButton1")->isVisible());
}

TEST_F(SkillSceneTest, TheDartsFlyInAtTheirFixedPlaces) {
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  const mb::Vec2 starts[] = {{470, 500}, {500, 500}, {470, 530}};
  // Each dart travels by the same offset, 120 left and 70 down: {470, 500} ends at {350, 430}.
  const mb::Vec2 rests[] = {{350, 430}, {380, 430}, {350, 460}};
  for (mb::Sprite* dart : screen->darts) ASSERT_NE(dart, nullptr);
  EXPECT_TRUE(screen->darts[0]->isVisible());
  EXPECT_FALSE(screen->darts[1]->isVisible());
  EXPECT_FALSE(screen->darts[2]->isVisible());
  EXPECT_EQ(screen->darts[2]->getPosition(), starts[2]);
  EXPECT_EQ(screen->darts[1]->getPosition(), starts[1]);
  frames(9);  // 0.1 s after the first frame: the first has landed, the second sets off
  EXPECT_EQ(screen->darts[0]->getPosition(), rests[0]);
  frames(2);
  EXPECT_TRUE(screen->darts[1]->isVisible());
  EXPECT_FALSE(screen->darts[2]->isVisible());
  frames(30);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(screen->darts[i]->isVisible()) << i;
    EXPECT_EQ(screen->darts[i]->getPosition(), rests[i]) << i;
  }
  // One sound covers all three darts.
  EXPECT_EQ(countCalls("playEffect", "music/dartsAnim.mp3"), 1u);

  restartEngine();
  Global::init()->soundOn = false;
  ASSERT_NE(open(), nullptr);
  // The count would be 0 if the restart had cleared the recording; it stays at 1, the call from
  // the first screen.
  EXPECT_EQ(countCalls("playEffect", "music/dartsAnim.mp3"), 1u);  // no second one
}

TEST_F(SkillSceneTest, NavigationButtonsDisableThemselvesAndLeaveOnce) {
  struct Case {
    const char* button;
    const char* screen;
    bool fades;
  };
  const Case cases[] = {{"backButton", "MainMenu", true},
                        {"statusButton", "AttributeScene", false},
                        {"mapButton", "MapScene", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    restartEngine();
    // The recorded events carry over from case to case, so each case counts from where the last
    // one ended.
    size_t before = hostEvents().size();
    ASSERT_NE(open(), nullptr);
    auto* button = find<mb::Button>(c.button);
    tap(button);
    EXPECT_FALSE(button->isEnabled());
    tap(button);
    frames(1);
    // The cast is null for any other kind of transition and for none, so one comparison covers all
    // three buttons.
    EXPECT_EQ(dynamic_cast<mb::TransitionFade*>(transition()) != nullptr, c.fades);
    frames(40);
    EXPECT_EQ(running(), c.screen);
    // Two events: entering the skill screen and entering the one it leads to. A second departure
    // would add another.
    EXPECT_EQ(hostEvents().size(), before + 2);
  }
  restartEngine();
  SkillScene* screen = open();
  ASSERT_NE(screen, nullptr);
  // This button stands for the screen already shown, so pressing it must not replace the layer.
  tap(screen->skillButtonUI);
  frames(2);
  EXPECT_EQ(mb::Director::shared().getRunningScene()->layer(), screen);
}

}  // namespace
