// The attribute screen on the fixture layout: the three purchases with their price, what
// they save, the add buttons that hide below one purchase, the spark, the slide-in and the
// navigation.
#include "ScreenTestSupport.h"
#include "engine/particles/ParticleMeteor.h"
#include "engine/sprite/Sprite.h"
#include "game/screens/AttributeScene.h"

namespace {

using screentest::ScreenTest;

class AttributeSceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  // The soul is saved before the screen opens, so memory and file agree and a later relaunch
  // starts from the same amount. This helper returns a value and so cannot use ASSERT; callers
  // check for null themselves.
  AttributeScene* openWithSoul(int soul) {
    Global* global = Global::init();
    global->heroSoul = soul;
    global->saveHeroData();
    AttributeScene* screen = show<AttributeScene>(Screen::Attribute);
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  // Looks at direct children only. The pointers are borrowed and go stale once a spark finishes
  // and leaves the layer.
  static std::vector<mb::ParticleMeteor*> sparks(mb::Node* layer) {
    std::vector<mb::ParticleMeteor*> out;
    for (mb::Node* child : layer->getChildren())
      if (auto* spark = dynamic_cast<mb::ParticleMeteor*>(child)) out.push_back(spark);
    return out;
  }
};

// The member pointer lets one loop check three different fields of Global through global->*member.
struct PurchaseCase {
  const char* button;
  const char* label;
  int Global::*member;
  int before;
  int after;
};
// One purchase adds 15 life, 10 blood or 1 attack. Each row raises a different field, so the saved
// result of one case does not disturb the starting value of the next.
const PurchaseCase kPurchases[] = {
    {"lifeAddButton", "life", &Global::heroHp, 200, 215},
    {"bloodAddButton", "blood", &Global::heroBlood, 100, 110},
    {"atkAddButton", "atk", &Global::heroAtk, 10, 11},
};

TEST_F(AttributeSceneTest, EachPurchaseCostsThreeHundredAndIsSavedAtOnce) {
  for (const PurchaseCase& c : kPurchases) {
    SCOPED_TRACE(c.button);
    restartEngine();
    relaunch();  // each case from the saved state of the one before: only the soul is reset
    Global* global = Global::init();
    global->heroSoul = 300;
    global->saveHeroData();
    AttributeScene* screen = show<AttributeScene>(Screen::Attribute);
    ASSERT_NE(screen, nullptr);
    // The same label is read again after the purchase, which shows that the open screen updates it
    // in place.
    auto* label = find<mb::LabelAtlas>(c.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringValue(), std::to_string(c.before));
    EXPECT_EQ(find<mb::LabelAtlas>("soul")->getStringValue(), "300");
    for (const char* name : {"lifeAddButton", "bloodAddButton", "atkAddButton"})
      EXPECT_TRUE(find<mb::Button>(name)->isVisible()) << name;

    // The soul held is exactly the price. 300 is enough to buy, and the 0 left hides all three
    // buttons, not just the one tapped.
    tap(find<mb::Button>(c.button));
    EXPECT_EQ(global->*c.member, c.after);
    EXPECT_EQ(global->heroSoul, 0);
    EXPECT_EQ(label->getStringValue(), std::to_string(c.after));
    EXPECT_EQ(find<mb::LabelAtlas>("soul")->getStringValue(), "0");
    for (const char* name : {"lifeAddButton", "bloodAddButton", "atkAddButton"})
      EXPECT_FALSE(find<mb::Button>(name)->isVisible()) << name;

    // A new launch of the program reads the raised value and the lower soul from the file.
    restartEngine();
    Global* next = relaunch();
    EXPECT_EQ(next->*c.member, c.after);
    EXPECT_EQ(next->heroSoul, 0);
    ASSERT_NE(show<AttributeScene>(Screen::Attribute), nullptr);
    EXPECT_EQ(find<mb::LabelAtlas>(c.label)->getStringValue(), std::to_string(c.after));
  }
}

TEST_F(AttributeSceneTest, BelowOnePurchaseTheAddButtonsAreHiddenAndBuyingDoesNothing) {
  // One short of the price of 300, the highest amount that must still be refused.
  AttributeScene* screen = openWithSoul(299);
  ASSERT_NE(screen, nullptr);
  for (mb::Button* button : screen->addButtons) {
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
  }
  tapAt(centreOf(screen->addButtons[0]));  // hidden: takes no touch
  // Calling the handlers directly gets past the hidden buttons and shows that the handlers check
  // the price themselves. Index 0 is life, 1 blood and 2 attack.
  screen->addLifeCallBack(screen->addButtons[0]);
  screen->addAtkCallBack(screen->addButtons[2]);
  Global* global = Global::init();
  EXPECT_EQ(global->heroSoul, 299);
  EXPECT_EQ(global->heroHp, 200);
  EXPECT_EQ(global->heroAtk, 10);
  EXPECT_TRUE(sparks(screen).empty());
  // Reads the file again, so a refused purchase must not have saved a lower amount either.
  EXPECT_EQ(relaunch()->heroSoul, 299);
}

TEST_F(AttributeSceneTest, TheButtonsStayWhileAnotherPurchaseIsLeft) {
  // Enough for two purchases: 650 - 300 = 350 still covers another, then 350 - 300 = 50 does not.
  // Blood goes from 100 to 120 on the way.
  AttributeScene* screen = openWithSoul(650);
  ASSERT_NE(screen, nullptr);
  tap(screen->addButtons[1]);
  EXPECT_EQ(Global::init()->heroSoul, 350);
  for (mb::Button* button : screen->addButtons) EXPECT_TRUE(button->isVisible());
  tap(screen->addButtons[1]);
  EXPECT_EQ(Global::init()->heroSoul, 50);
  EXPECT_EQ(Global::init()->heroBlood, 120);
  for (mb::Button* button : screen->addButtons) EXPECT_FALSE(button->isVisible());
  // Each purchase sent its own spark.
  EXPECT_EQ(sparks(screen).size(), 2u);
}

TEST_F(AttributeSceneTest, ASparkFliesFromTheSoulLabelToTheRaisedLabelAndGoes) {
  AttributeScene* screen = openWithSoul(300);
  ASSERT_NE(screen, nullptr);
  tap(screen->addButtons[2]);
  auto flying = sparks(screen);
  ASSERT_EQ(flying.size(), 1u);
  mb::ParticleMeteor* spark = flying.front();
  // The start is the soul label's own origin converted to world coordinates, since the label may
  // sit inside other widgets of the layout.
  EXPECT_EQ(spark->getPosition(), screen->soulLabel->convertToWorldSpace({0, 0}));
  EXPECT_FLOAT_EQ(spark->getScale(), 0.4f);
  const mb::Vec2 start = spark->getPosition();
  const mb::Vec2 end = find<mb::LabelAtlas>("atk")->convertToWorldSpace({0, 0});
  frames(15);  // half way through its half second
  // Must come before the spark is used again: if it had already gone, the raw pointer would no
  // longer be valid.
  ASSERT_EQ(sparks(screen).size(), 1u);
  EXPECT_NEAR(spark->getPosition().distance(end), start.distance(end) / 2, 2.0f);
  // 15 + 17 = 32 frames, two more than the 30 that half a second takes, so the spark has arrived
  // and been removed.
  frames(17);
  EXPECT_TRUE(sparks(screen).empty());
}

TEST_F(AttributeSceneTest, PicturesSlideInAndTheMenuTrackStarts) {
  AttributeScene* screen = openWithSoul(0);
  ASSERT_NE(screen, nullptr);
  auto* statusBar = find<mb::ImageView>("statusLan");
  auto* hero = find<mb::ImageView>("heroShow");
  // The screen remembers the layout positions as the places to slide to, because the pictures
  // themselves have already been moved away.
  EXPECT_EQ(screen->statusBarPos, mb::Vec2(200, 400));
  EXPECT_EQ(screen->heroShowPos, mb::Vec2(200, 200));
  // The status bar starts more than 400 points above its resting place, and the hero more than 350
  // to the right of his.
  EXPECT_GT(statusBar->getPositionY(), 400 + 400);
  EXPECT_GT(hero->getPositionX(), 200 + 350);
  // After 31 frames both pictures must rest exactly on the remembered positions, with no
  // tolerance.
  frames(31);
  EXPECT_EQ(statusBar->getPosition(), screen->statusBarPos);
  EXPECT_EQ(hero->getPosition(), screen->heroShowPos);
  EXPECT_EQ(audio_->musicPath(), "music/MainBg.MP3");
  EXPECT_TRUE(audio_->musicLoops());
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter Status 1"}));
  // The darts land beside the status button, which does nothing itself.
  const mb::Vec2 anchor = screen->statusButton->getPosition();
  EXPECT_EQ(screen->darts[1]->getPosition(), anchor + mb::Vec2(-70, -20));
  tap(screen->statusButton);
  frames(2);
  // Two frames after the tap the running scene still holds this very layer, so no change of screen
  // has begun.
  EXPECT_EQ(mb::Director::shared().getRunningScene()->layer(), screen);
}

TEST_F(AttributeSceneTest, WithMusicAndSoundOffNothingIsPlayed) {
  // Both switches are turned off before the screen opens, so that nothing it starts on opening can
  // slip through.
  Global::init()->musicOn = false;
  Global::init()->soundOn = false;
  ASSERT_NE(openWithSoul(0), nullptr);
  // Runs past the 31 frames of the slide-in, so sounds that accompany it would be counted too.
  frames(40);
  EXPECT_EQ(countCalls("playBackgroundMusic"), 0u);
  EXPECT_EQ(countCalls("playEffect"), 0u);
}

TEST_F(AttributeSceneTest, NavigationButtonsDisableThemselvesAndLeaveOnce) {
  struct Case {
    const char* button;
    const char* screen;
    bool fades;
  };
  const Case cases[] = {{"back", "MainMenu", true},
                        {"skillButton", "SkillScene", false},
                        {"mapButton", "MapScene", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    restartEngine();
    // Read after the restart and before the screen opens, so the difference at the end covers this
    // case alone.
    size_t before = hostEvents().size();
    ASSERT_NE(openWithSoul(0), nullptr);
    auto* button = find<mb::Button>(c.button);
    ASSERT_NE(button, nullptr);
    tap(button);
    EXPECT_FALSE(button->isEnabled());
    // The first tap has disabled the button. If this one got through, it could start a second
    // change of screen.
    tap(button);
    frames(1);
    // The cast gives null both for no transition and for one of another kind, so false only means
    // that no fade is running.
    EXPECT_EQ(dynamic_cast<mb::TransitionFade*>(transition()) != nullptr, c.fades);
    // Gives the change of screen time to finish before the running one is asked for.
    frames(40);
    EXPECT_EQ(running(), c.screen);
    // One event comes from entering this screen and one more from moving on. The second tap must
    // not add a third.
    EXPECT_EQ(hostEvents().size(), before + 2);
  }
}

}  // namespace
