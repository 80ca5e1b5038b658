// The attack and skill buttons, clicked through real touches on the buttons of the layout,
// acting on a real hero with a real Chipmunk body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsBody.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/effects/OneShotEffects.h"
#include "game/hero/BattleField.h"
#include "game/hero/ControllerScene.h"
#include "tests/game/hero/HeroTestSupport.h"

namespace {

using herotest::kAttackFrames;
using mb::TouchPhase;

// A battle layer as far as the controls see it: it takes the flying swords.
class FakeBattle : public mb::Layer, public BattleField {
 public:
  static FakeBattle* create() { return mb::makeAutoreleased<FakeBattle>(); }
  // The sword becomes a child of this layer, so it moves in the same coordinates as the hero
  // beside it, and the pointer is kept so that a test can follow the flight afterwards.
  void addSwordFly(mb::Sprite* sword) override {
    addChild(sword);
    swords.push_back(sword);
  }
  // Swords in the order they arrived. The pointers do not own anything and are good only while the
  // sword is still a child of this layer.
  std::vector<mb::Sprite*> swords;
};

// The index doubles as the button's tag: 0 is the attack button and 1 to 4 are the skills. Both
// click() and the tag checks depend on this order.
const char* const kButtons[] = {"attack", "skill1Button", "skill2Button", "skill3Button",
                                "skill4Button"};

// Puts a hero and the controls into a FakeBattle layer, so that a click travels the whole way from
// a touch through the layout's button to the hero. Tests then read the result from the hero's
// state, the combo counters and the recorded sounds.
class ControllerTest : public herotest::HeroTest {
 protected:
  // The base fixture goes first because it supplies the scene and the physics world used here. The
  // hero must exist before setHero, and the null check on the controller returns before anything
  // dereferences it.
  void SetUp() override {
    HeroTest::SetUp();
    battle = FakeBattle::create();
    scene->addChild(battle);
    hero = addHero(battle);
    controller = ControllerScene::create();
    ASSERT_NE(controller, nullptr);
    battle->addChild(controller, 100);
    controller->setHero(hero);
    // No floor in this scene: keep the hero where it is unless a test moves it.
    world->setGravity({0, 0});
    // Drops whatever was recorded during set-up, so that a test's first takeSounds() holds only
    // its own sounds.
    takeSounds();
  }

  // A click: a touch that begins and ends on the button.
  void click(int tag) {
    // A failed assertion here leaves click() alone, not the calling test, which then goes on
    // without the touch.
    mb::Widget* button = mb::findWidgetByName(controller, kButtons[tag]);
    ASSERT_NE(button, nullptr);
    // The centre is taken from the world box because the touch is handed to the director, which
    // knows nothing of the button's local coordinates.
    const mb::Vec2 at = button->getWorldBoundingBox().center();
    mb::Director::shared().handleTouch(TouchPhase::Began, 7, at);
    mb::Director::shared().handleTouch(TouchPhase::Ended, 7, at);
  }

  // Clicks the attack button and says what it started ("" for nothing), then lets the
  // stroke end.
  std::string attackAndWait() {
    // Movement and playhead are both noted before the click, since the click itself returns
    // nothing that says whether it was accepted.
    const std::string before = hero->currentMovement();
    const int frameBefore = hero->armature->getAnimation()->getCurrentFrame();
    click(0);
    // No frame passes between the two readings, so a difference can only come from the click. The
    // frame number catches a movement that was restarted under the same name.
    const bool started = hero->currentMovement() != before ||
                         hero->armature->getAnimation()->getCurrentFrame() != frameBefore;
    std::string what = started ? hero->currentMovement() : "";
    // The two extra frames let the end of the stroke be noticed and the hero leave its attack
    // state. They also pass when nothing was started, so the timed blood drain goes on in either
    // case.
    run(kAttackFrames + 2);
    return what;
  }

  // Opens the steps from 6 up to and including upTo. For example openCombo(6) opens step 6 alone
  // and leaves 7 locked; a value below 6 changes nothing.
  void openCombo(int upTo) {
    for (int step = 6; step <= upTo; ++step) *Global::init()->comboLockFor(step) = false;
  }

  // SetUp fills these three again for each test. They are plain pointers into the scene tree,
  // which holds the nodes.
  FakeBattle* battle = nullptr;
  Hero* hero = nullptr;
  ControllerScene* controller = nullptr;
};

// Both counters start at 1, the number of the slash the next click will play. The bars are looked
// up by skill number from 1, in step with the button tags.
TEST_F(ControllerTest, SetUpFindsTheButtonsAndBarsAndTagsThem) {
  EXPECT_EQ(controller->comboSlash, 1);
  EXPECT_EQ(controller->comboJump, 1);
  EXPECT_EQ(controller->visibleSize, mb::Director::shared().getVisibleSize());
  for (int tag = 0; tag < 5; ++tag) {
    auto* button = mb::findWidgetAs<mb::Button>(controller, kButtons[tag]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), tag);
  }
  for (int i = 1; i <= 4; ++i) {
    ASSERT_NE(controller->skillBarFor(i), nullptr);
    EXPECT_EQ(controller->skillBarFor(i)->getName(), "skill" + std::to_string(i));
  }
}

// Step 6 is locked by default, so the sixth click starts nothing and puts the counter back to 1.
// The seventh plays kan1 and leaves the counter at 2.
TEST_F(ControllerTest, ComboWithDefaultLocksStopsAfterFiveThenStartsAgain) {
  std::vector<std::string> played;
  for (int i = 0; i < 7; ++i) played.push_back(attackAndWait());
  EXPECT_EQ(played, (std::vector<std::string>{"kan1", "kan2", "kan3", "kan4", "kan5", "", "kan1"}));
  EXPECT_EQ(controller->comboSlash, 2);
}

// After step 12 the chain wraps at once: the thirteenth click plays kan1, with no empty click
// between as there is at a locked step.
TEST_F(ControllerTest, ComboWithEveryStepBoughtRunsToTwelve) {
  openCombo(12);
  std::vector<std::string> played;
  for (int i = 0; i < 13; ++i) played.push_back(attackAndWait());
  std::vector<std::string> expected;
  for (int n = 1; n <= 12; ++n) expected.push_back("kan" + std::to_string(n));
  expected.push_back("kan1");
  EXPECT_EQ(played, expected);
}

// With only step 6 opened, the seventh click meets the lock on step 7 and is spent on the reset,
// so the eighth begins again at kan1.
TEST_F(ControllerTest, ComboStopsAtTheFirstLockedStep) {
  openCombo(6);
  std::vector<std::string> played;
  for (int i = 0; i < 8; ++i) played.push_back(attackAndWait());
  EXPECT_EQ(played,
            (std::vector<std::string>{"kan1", "kan2", "kan3", "kan4", "kan5", "kan6", "", "kan1"}));
}

// The list is compared in order: the shout comes before the blade.
TEST_F(ControllerTest, ComboSlashesCarryTheirSounds) {
  click(0);
  EXPECT_EQ(takeSounds(), (std::vector<std::string>{"music/shoutKan1.mp3", "music/kan1.mp3"}));
}

// The playhead still standing at frame 4 shows that kan1 was not restarted, and the counter still
// at 2 shows that the dropped click used up no step. Once the stroke has ended, the chain
// therefore goes on with kan2.
TEST_F(ControllerTest, ClickDuringASlashIsDropped) {
  click(0);
  run(4);
  takeSounds();
  click(0);
  EXPECT_EQ(hero->currentMovement(), "kan1");
  EXPECT_EQ(hero->armature->getAnimation()->getCurrentFrame(), 4);
  EXPECT_EQ(controller->comboSlash, 2);
  EXPECT_TRUE(takeSounds().empty());
  run(kAttackFrames);
  EXPECT_EQ(attackAndWait(), "kan2");
}

// Starting to run does not reset the chain. The velocity is set right before the click, so the
// controller sees exactly 4, where the next test gets the running slash at 8.
TEST_F(ControllerTest, ComboKeepsItsPlaceWhileRunning) {
  EXPECT_EQ(attackAndWait(), "kan1");
  hero->playRun();
  hero->getPhysicsBody()->setVelocity({4, 0});  // below full speed: no running slash
  EXPECT_EQ(attackAndWait(), "kan2");
}

// The running slash leaves the slash counter at 0. A click that finds 0 only raises it to 1 and
// plays nothing, and after that a run at full speed gives the running slash again.
TEST_F(ControllerTest, RunningSlashAtFullSpeedThenARearmClick) {
  hero->playRun();
  hero->getPhysicsBody()->setVelocity({8, 0});
  EXPECT_EQ(attackAndWait(), "runkan");
  EXPECT_EQ(controller->comboSlash, 0);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity().x, 0);  // the slash stopped the run

  EXPECT_EQ(attackAndWait(), "");  // rearms the chain
  EXPECT_EQ(controller->comboSlash, 1);

  hero->playRun();
  hero->getPhysicsBody()->setVelocity({8, 0});
  EXPECT_EQ(attackAndWait(), "runkan");
}

// The two cases sit on either side of the price: 20 is just enough and leaves 0, while 19 is one
// short, so nothing is played and nothing is paid.
TEST_F(ControllerTest, GroundDownSlashCostsTwentyBlood) {
  struct Case {
    int blood;
    const char* played;
    int bloodAfter;
  };
  for (const Case& c : {Case{20, "feralswipe", 0}, Case{19, "", 19}}) {
    SCOPED_TRACE(c.blood);
    // Both counters start away from the values expected later (0 and 1), so the resets can be
    // seen.
    controller->comboSlash = 3;
    controller->comboJump = 2;
    hero->downPressed = true;
    hero->blood = c.blood;
    click(0);
    EXPECT_EQ(hero->blood, c.bloodAfter);
    // An empty string for played means that no attack is expected, so its first character serves
    // as the test.
    EXPECT_EQ(hero->getState(), *c.played ? HERO_ATTACK : HERO_READY);
    if (*c.played) {
      EXPECT_EQ(hero->currentMovement(), c.played);
    }
    EXPECT_EQ(controller->comboSlash, 0);
    EXPECT_EQ(controller->comboJump, 1);
    run(kAttackFrames + 2);
    // Without the blood the click still took the chain: the next ground click only rearms.
    hero->downPressed = false;
    // With the blood full again, a shortage cannot be the reason why the next click plays nothing.
    hero->blood = 100;
    EXPECT_EQ(attackAndWait(), "");
    EXPECT_EQ(controller->comboSlash, 1);
  }
}

// With the latch closed, the down key is ignored and the click counts as an ordinary first slash.
TEST_F(ControllerTest, GroundDownSlashNeedsTheJumpLatchOpen) {
  hero->downPressed = true;
  hero->jumpLocked = true;
  EXPECT_EQ(attackAndWait(), "kan1");
  // Only the timed drain has taken blood, one point for each six frames, rounded down. The 20 of
  // the down slash was not charged.
  EXPECT_EQ(hero->blood, 100 - (kAttackFrames + 2) / 6);
}

// The sign of the vertical speed decides. At 120 the held down key is ignored and the first air
// slash plays for free; at -100 the same click becomes the jump-down slash.
TEST_F(ControllerTest, JumpDownSlashOnlyWhileFalling) {
  hero->playJump();
  hero->downPressed = true;
  hero->getPhysicsBody()->setVelocity({2, 120});  // rising: an air slash instead
  click(0);
  EXPECT_EQ(hero->currentMovement(), "kongzhongkan1");
  EXPECT_EQ(hero->blood, 100);
  run(kAttackFrames + 2);
  ASSERT_EQ(hero->getState(), HERO_JUMP);

  // The air slash has overwritten the vertical speed, so the fall has to be set again before the
  // second click.
  hero->getPhysicsBody()->setVelocity({2, -100});
  // Read afresh because the drain has been running during the air slash, so the blood is no longer
  // a round 100.
  const int blood = hero->blood;
  click(0);
  EXPECT_EQ(hero->currentMovement(), "lunarpounce");
  EXPECT_EQ(hero->getState(), HERO_ATTACK);
  EXPECT_EQ(hero->atkType, 15);
  EXPECT_EQ(hero->blood, blood - 20);
  EXPECT_TRUE(hero->jumpLocked);
  // The sideways speed is kept, while the vertical speed is replaced by -400 and not added to the
  // old -100.
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity(), mb::Vec2(2, -400));
  EXPECT_EQ(controller->comboSlash, 0);
  EXPECT_EQ(controller->comboJump, 1);
}

// At 19 blood the click does not fall back to an air slash either: movement, speed and jump latch
// all stay as they were.
TEST_F(ControllerTest, JumpDownSlashWithoutBloodTakesTheClickAndPlaysNothing) {
  hero->playJump();
  hero->downPressed = true;
  hero->blood = 19;
  hero->getPhysicsBody()->setVelocity({2, -100});
  click(0);
  EXPECT_EQ(hero->getState(), HERO_JUMP);
  EXPECT_EQ(hero->currentMovement(), "tiao");
  EXPECT_EQ(hero->blood, 19);
  EXPECT_FALSE(hero->jumpLocked);
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity(), mb::Vec2(2, -100));
}

// The fourth air slash sets the counter back to 1, so the fifth click plays the first one again
// and leaves 2. Each slash must end back in HERO_JUMP, or the next click would be dropped.
TEST_F(ControllerTest, AirSlashesCycleThroughFour) {
  hero->playJump();
  std::vector<std::string> played;
  for (int i = 0; i < 5; ++i) {
    click(0);
    played.push_back(hero->currentMovement());
    // The upward speed is set to 30 by each slash, not added up over the chain.
    EXPECT_EQ(hero->getPhysicsBody()->getVelocity().y, 30);
    run(kAttackFrames + 2);
    EXPECT_EQ(hero->getState(), HERO_JUMP);
  }
  EXPECT_EQ(played, (std::vector<std::string>{"kongzhongkan1", "kongzhongkan2", "kongzhongkan3",
                                              "kongzhongkan4", "kongzhongkan1"}));
  EXPECT_EQ(controller->comboJump, 2);
}

// SetUp turned gravity off for the world, so it is switched on here to make the suspension
// visible.
TEST_F(ControllerTest, AirSlashSuspendsGravityForThreeTenthsOfASecond) {
  world->setGravity({0, -2000});
  hero->playJump();
  hero->getPhysicsBody()->setVelocity({3, -250});
  click(0);
  EXPECT_FALSE(hero->getPhysicsBody()->isGravityEnabled());
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity(), mb::Vec2(3, 30));
  const float y = hero->getPositionY();
  // The checks lie on either side of the 0.3 s limit: gravity is still off at 0.25 s and back on
  // at 0.35 s.
  runSeconds(0.25f);
  EXPECT_FALSE(hero->getPhysicsBody()->isGravityEnabled());
  EXPECT_FLOAT_EQ(hero->getPhysicsBody()->getVelocity().y, 30);
  EXPECT_GT(hero->getPositionY(), y);  // drifting up slowly
  runSeconds(0.1f);
  EXPECT_TRUE(hero->getPhysicsBody()->isGravityEnabled());
  // One more frame makes sure that a physics step has run with gravity on; 0.02 s at -2000 takes
  // 40 off the speed.
  frame();
  EXPECT_LT(hero->getPhysicsBody()->getVelocity().y, 30);
}

// No frame runs inside the loop, so any loss of blood or cooling could come only from a click. The
// five clicks cover the attack button and the four skills.
TEST_F(ControllerTest, ClicksAreIgnoredWhileHitOrFallen) {
  for (void (Hero::*enter)() : {&Hero::playHurt, &Hero::playFall}) {
    (hero->*enter)();
    const std::string movement = hero->currentMovement();
    for (int tag = 0; tag < 5; ++tag) click(tag);
    EXPECT_EQ(hero->currentMovement(), movement);
    EXPECT_EQ(hero->blood, 100);
    EXPECT_EQ(hero->skill1Cooling, 140);
    hero->setState(HERO_READY);
  }
  EXPECT_EQ(controller->comboSlash, 1);
}

// --- skills ----------------------------------------------------------------------------------

TEST_F(ControllerTest, EachSkillPlaysItsMoveAndPaysItsBlood) {
  // What one skill button is expected to do; cost is the blood it takes from a full 100.
  struct Case {
    int tag;
    const char* movement;
    HEROSTATE state;
    int atkType;
    int cost;
  };
  // The first skill alone puts the hero into the air attack state; the other three are ground
  // attacks.
  const Case cases[] = {{1, "risingmoonslash", HERO_AIR_ATTACK, 16, 10},
                        {2, "savagefang", HERO_ATTACK, 17, 15},
                        {3, "soultempest", HERO_ATTACK, 18, 20},
                        {4, "rabidcyclone", HERO_ATTACK, 19, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // The skill before has left the hero attacking, a state in which skills are ignored, so it is
    // put back to ready. Each skill has its own cooling counter, so the earlier clicks do not
    // block this one.
    hero->setState(HERO_READY);
    hero->blood = 100;
    click(c.tag);
    EXPECT_EQ(hero->currentMovement(), c.movement);
    EXPECT_EQ(hero->getState(), c.state);
    EXPECT_EQ(hero->atkType, c.atkType);
    EXPECT_EQ(hero->blood, 100 - c.cost);
    EXPECT_EQ(*hero->skillCoolingFor(c.tag), 0);
  }
}

// Unlike the down slash, a skill is not refused for lack of blood: 5 less the cost of 10 is held
// at 0 and does not go negative.
TEST_F(ControllerTest, SkillFiresEvenWhenTheBloodFallsShort) {
  hero->blood = 5;
  click(1);
  EXPECT_EQ(hero->currentMovement(), "risingmoonslash");
  EXPECT_EQ(hero->blood, 0);
}

// The launch keeps the sideways speed of 6 and sets the upward speed to 1000. It also sends the
// slash chain back to 1 from the 4 given here.
TEST_F(ControllerTest, MoonSlashLaunchesTheHeroWithADustCloud) {
  controller->comboSlash = 4;
  hero->getPhysicsBody()->setVelocity({6, 0});
  click(1);
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity(), mb::Vec2(6, 1000));
  EXPECT_EQ(controller->comboSlash, 1);
  JumpUpEffect* dust = nullptr;
  for (mb::Node* child : controller->getChildren())
    if (auto* e = dynamic_cast<JumpUpEffect*>(child)) dust = e;
  ASSERT_NE(dust, nullptr);
  // The cloud takes its x from the hero but its y is a fixed height. No frame has run since the
  // click, so the hero's x is still the one used.
  EXPECT_EQ(dust->getPosition(), mb::Vec2(hero->getPositionX(), 130));
  EXPECT_FLOAT_EQ(dust->getScale(), 0.7f);
  EXPECT_TRUE(dust->getAnimation()->isPlaying());
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"music/kan1.mp3"});
}

TEST_F(ControllerTest, SkillIsIgnoredUntilItHasCooledDown) {
  click(2);
  ASSERT_EQ(hero->currentMovement(), "savagefang");
  run(kAttackFrames + 2);
  ASSERT_EQ(hero->getState(), HERO_READY);
  // The refill leaves the unfinished cooling as the only reason for the refusal.
  hero->blood = 100;
  click(2);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
  EXPECT_EQ(hero->blood, 100);

  // 140 ticks of 0.1 s with the default cooling time; the bar shows the way there.
  mb::LoadingBar* bar = controller->skillBarFor(2);
  while (hero->skill2Cooling < 70) frame();
  // 70 of 140 ticks give 50 percent. A skill at half cooling, and even at 139, is still refused;
  // only the full 140 opens it.
  EXPECT_FLOAT_EQ(bar->getPercent(), 50);
  click(2);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
  while (hero->skill2Cooling < 139) frame();
  click(2);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
  while (hero->skill2Cooling < 140) frame();
  EXPECT_FLOAT_EQ(bar->getPercent(), 100);
  // The wait of 14 s has drained the blood, so it is filled up again; the skill's cost of 15 then
  // leaves 85.
  hero->blood = 100;
  click(2);
  EXPECT_EQ(hero->currentMovement(), "savagefang");
  EXPECT_EQ(hero->blood, 85);
}

TEST_F(ControllerTest, CoolDownTicksTenTimesASecondAndLeavesFullBarsAlone) {
  // An odd value on the bar of a skill that is already cool. It must still be 42 at the end,
  // because a full counter's bar is not written again.
  controller->skillBarFor(1)->setPercent(42);
  click(4);
  ASSERT_EQ(hero->skill4Cooling, 0);
  // Two seconds make 20 ticks, which is 20 of 180 or about 11.1 percent on the bar.
  runSeconds(2);
  EXPECT_EQ(hero->skill4Cooling, 20);
  EXPECT_FLOAT_EQ(controller->skillBarFor(4)->getPercent(), 20.0f / 180 * 100);
  EXPECT_EQ(hero->skill1Cooling, 140);
  EXPECT_FLOAT_EQ(controller->skillBarFor(1)->getPercent(), 42);
  // The total is now 19 s, or 190 ticks, yet the counter is held at 180.
  runSeconds(17);
  EXPECT_EQ(hero->skill4Cooling, 180);  // stops at its cooling time
}

TEST_F(ControllerTest, SkillsDoNothingWhileAirborneOrAttacking) {
  for (void (Hero::*enter)() : {&Hero::playJump, &Hero::playSlash1, &Hero::playAirSlash1}) {
    // None of the three entries is refused in the running state, so each one really takes effect
    // whatever the pass before left behind.
    hero->setState(HERO_RUN);
    (hero->*enter)();
    const std::string movement = hero->currentMovement();
    for (int tag = 1; tag <= 4; ++tag) click(tag);
    EXPECT_EQ(hero->currentMovement(), movement);
    EXPECT_EQ(hero->blood, 100);
    // A skill that fired would have set its counter to 0.
    for (int i = 1; i <= 4; ++i) EXPECT_GT(*hero->skillCoolingFor(i), 0);
  }
}

// The flight ends at a fixed x of one and a half screen widths, not at a distance from the hero's
// 250, and the height stays the same.
TEST_F(ControllerTest, FlyingSwordGoesToTheBattleAndFliesAhead) {
  hero->setPosition(250, 170);
  click(3);
  ASSERT_EQ(battle->swords.size(), 1u);
  mb::Sprite* sword = battle->swords[0];
  EXPECT_EQ(sword->getParent(), battle);
  EXPECT_EQ(sword->getPosition(), mb::Vec2(250, 170));
  EXPECT_EQ(sword->getScaleX(), 1);
  runSeconds(1.5f);
  EXPECT_FLOAT_EQ(sword->getPositionX(), 1.5f * controller->visibleSize.width);
  EXPECT_FLOAT_EQ(sword->getPositionY(), 170);
}

// Flying left, the sword ends one screen width beyond the left edge, so the two flights are not
// mirror images in length.
TEST_F(ControllerTest, FlyingSwordIsMirroredWhenFacingLeft) {
  hero->faceRight = false;
  hero->setPosition(250, 170);
  click(3);
  ASSERT_EQ(battle->swords.size(), 1u);
  mb::Sprite* sword = battle->swords[0];
  EXPECT_EQ(sword->getScaleX(), -1);
  runSeconds(1.5f);
  EXPECT_FLOAT_EQ(sword->getPositionX(), -controller->visibleSize.width);
}

// The dump calls the slash counter comboKan. After one slash it holds 2, the next step.
TEST_F(ControllerTest, DumpShowsTheCounters) {
  attackAndWait();
  EXPECT_EQ(controller->toJson(), (nlohmann::json{{"comboKan", 2}, {"comboJump", 1}}));
}

// Without a battle the sword simply joins the controller's parent.
class BareControllerTest : public herotest::HeroTest {};

// Hero and controller both hang directly from the scene here, so no ancestor can take the sword as
// a BattleField.
TEST_F(BareControllerTest, FlyingSwordWithoutABattleJoinsTheParent) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  ControllerScene* controller = ControllerScene::create();
  scene->addChild(controller, 100);
  controller->setHero(hero);
  // Counted after the controller has been added, so the sword is the only child that can raise the
  // number.
  const size_t before = scene->getChildren().size();
  // Calls the handler directly with the button as its sender, without a touch.
  controller->AtkTouchEvent(mb::findWidgetByName(controller, "skill3Button"));
  EXPECT_EQ(hero->currentMovement(), "soultempest");
  ASSERT_EQ(scene->getChildren().size(), before + 1);
  int swords = 0;
  for (mb::Node* child : scene->getChildren())
    if (dynamic_cast<mb::Sprite*>(child) && child->getPosition() == hero->getPosition()) ++swords;
  EXPECT_EQ(swords, 1);
}

}  // namespace
