// The level-up and combo-unlock dialogs, opened the way a player opens them: from the buttons
// of the skill screen, with the dialog pushed over it and popped back.
#include "ScreenTestSupport.h"
#include "engine/core/Log.h"
#include "game/screens/ComboUnlockScene.h"
#include "game/screens/LevelUpScene.h"
#include "game/screens/SkillScene.h"

namespace {

using screentest::ScreenTest;

// Each test writes the saved state, opens the skill screen, presses one of its buttons to push a
// dialog, reads the labels and answers yes or no. Names are looked up in the running scene, so
// after press() they resolve in the dialog, and after answer() in the skill screen again.
class SkillDialogTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  // Saves as well as sets, so a later relaunch() finds this amount in the file even if the dialog
  // under test writes nothing.
  void setSoul(int soul) {
    Global::init()->heroSoul = soul;
    Global::init()->saveHeroData();
  }
  SkillScene* openSkills() {
    SkillScene* screen = show<SkillScene>(Screen::Skill);
    EXPECT_NE(screen, nullptr);
    return screen;
  }
  // Presses a button of the skill screen and lets the dialog come in.
  template <class Dialog>
  Dialog* press(const std::string& button) {
    auto* b = find<mb::Button>(button);
    EXPECT_NE(b, nullptr) << button;
    if (!b) return nullptr;
    tap(b);
    // The push shows only after a frame, so the stack is measured after it: the skill screen
    // below, the dialog on top.
    frames(1);
    EXPECT_EQ(mb::Director::shared().sceneStack().size(), 2u);
    // The cast gives null when a dialog of the other kind came up, so callers assert on the result
    // before using it.
    return dynamic_cast<Dialog*>(mb::Director::shared().getRunningScene()->layer());
  }
  // Presses "yes" or "no" and lets the dialog go.
  void answer(const char* button) {
    // A missing button fails inside tap(), which returns only from itself; the frame below still
    // runs.
    tap(find<mb::Button>(button));
    frames(1);
  }
  // A missing label yields a readable text, so the comparison fails with the name of the problem
  // and the test goes on.
  static std::string label(const char* name) {
    auto* l = find<mb::LabelAtlas>(name);
    return l ? l->getStringValue() : "<missing>";
  }
};

TEST_F(SkillDialogTest, TheDialogShowsNowAndNextWithThePriceOfEachRow) {
  struct Case {
    int row;
    int level;
    const char *damage, *nextDamage, *cd, *nextCd, *price;
  };
  // heroAtk 10; factors 1.2 1.2 0.8 1.4 1.1 1.1; cooling 140 140 100 180; rows 5 and 6 have
  // no cool-down, so their labels keep what the layout shows ("0").
  const Case cases[] = {
      {1, 1, "12", "14", "140", "135", "1200"}, {2, 1, "12", "14", "140", "135", "1200"},
      {3, 1, "8", "10", "100", "95", "1400"},   {4, 1, "14", "16", "180", "175", "1600"},
      {5, 1, "11", "13", "0", "0", "1300"},     {6, 1, "11", "13", "0", "0", "1300"},
  };
  ASSERT_NE(openSkills(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The row number completes the button's name: row 3 presses "levelupButton3".
    auto* dialog = press<LevelUpScene>("levelupButton" + std::to_string(c.row));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->skillIndex, c.row);
    EXPECT_EQ(label("levelNumLeft"), "1");
    EXPECT_EQ(label("levelNumright"), "2");
    // Damage is heroAtk times the skill's factor, and a level adds 0.2 to the factor: row 3 goes
    // from 10 * 0.8 = 8 to 10 * 1.0 = 10.
    EXPECT_EQ(label("damageNumLeft"), c.damage);
    EXPECT_EQ(label("damageNumRight"), c.nextDamage);
    // A level takes 5 off the cool-down where the row has one, as in 140 to 135.
    EXPECT_EQ(label("cdNumLeft"), c.cd);
    EXPECT_EQ(label("cdNumRight"), c.nextCd);
    EXPECT_EQ(label("costNum"), c.price);
    EXPECT_TRUE(find<mb::ImageView>("lvRight")->isVisible());
    // "yes" is enabled although the hero owns no soul here: the price is not checked when the
    // dialog opens.
    EXPECT_TRUE(find<mb::Button>("yesButton")->isEnabled());
    // "no" leaves level and soul alone, so one skill screen serves all six rows.
    answer("noButton");
    EXPECT_EQ(running(), "SkillScene");
  }
  EXPECT_EQ(Global::init()->heroSoul, 0);
}

TEST_F(SkillDialogTest, SixLevelUpsTakeSkillOneToTheTopInSinglePrecision) {
  // 1200 + 1400 + 1600 + 1800 + 2000 for the first five, exactly 2200 for the sixth.
  setSoul(8000 + 2200);
  ASSERT_NE(openSkills(), nullptr);
  Global* global = Global::init();
  for (int level = 1; level <= 6; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(press<LevelUpScene>("levelupButton1"), nullptr);
    // The price grows by 200 a level: 1200 at level 1, 2200 at level 6.
    EXPECT_EQ(label("costNum"), std::to_string(200 * level + 1000));
    answer("yesButton");
    EXPECT_EQ(running(), "SkillScene");
    EXPECT_EQ(global->skill1SkillLevel, level + 1);
  }
  // The last level-up was paid with exactly its price, so soul equal to the cost is enough.
  EXPECT_EQ(global->heroSoul, 0);
  float factor = 1.2f;
  // The expected factor is built by the same six float additions, because each one rounds. The sum
  // is 2.4000003f, a different float from 2.4f, and the exact comparisons below would fail against
  // the latter.
  for (int i = 0; i < 6; ++i) factor += 0.2f;
  EXPECT_EQ(factor, 2.4000003f);
  EXPECT_EQ(global->skill1SkillDamage, factor);
  // Six levels at 5 each: 140 - 30 = 110.
  EXPECT_EQ(global->skill1CoolingTime, 110.0f);
  // Saved as it happened: a new launch reads the same bits.
  Global* next = relaunch();
  EXPECT_EQ(next->heroSoul, 0);
  EXPECT_EQ(next->skill1SkillLevel, 7);
  EXPECT_EQ(next->skill1SkillDamage, 2.4000003f);
  EXPECT_EQ(next->skill1CoolingTime, 110.0f);
}

TEST_F(SkillDialogTest, NotEnoughSoulClosesTheDialogAndChangesNothing) {
  // One short of the 1300 that row 5 costs, the nearest amount that must be refused.
  setSoul(1299);
  ASSERT_NE(openSkills(), nullptr);
  ASSERT_NE(press<LevelUpScene>("levelupButton5"), nullptr);
  EXPECT_EQ(label("costNum"), "1300");
  auto* yes = find<mb::Button>("yesButton");
  tap(yes);
  // Read before the next frame, because that frame takes the dialog and its button off the stack.
  EXPECT_FALSE(yes->isEnabled());
  frames(1);
  EXPECT_EQ(running(), "SkillScene");
  EXPECT_EQ(mb::Director::shared().sceneStack().size(), 1u);
  // Reads the file again, so a wrong purchase that had been saved would show here too.
  Global* global = relaunch();
  EXPECT_EQ(global->heroSoul, 1299);
  EXPECT_EQ(global->downSlashLevel, 1);
  EXPECT_FLOAT_EQ(global->downSlashDamage, 1.1f);
}

TEST_F(SkillDialogTest, AtTheTopLevelTheDialogOffersNothing) {
  Global* global = Global::init();
  global->skill4SkillLevel = 7;
  // Far more than a level costs, so a refusal below comes from the level and not from the price.
  global->heroSoul = 99999;
  global->saveHeroData();
  global->saveHeroSkillData();
  // The level-up button is hidden on a screen built at level 7; the dialog itself, opened
  // directly, shows its top-level state.
  ASSERT_NE(openSkills(), nullptr);
  EXPECT_FALSE(find<mb::Button>("levelupButton4")->isVisible());
  // press() cannot be used here, since the button it would tap is hidden.
  EXPECT_TRUE(followRoute(Screen::Skill, "levelupButton", 4));
  frames(1);
  auto* dialog = dynamic_cast<LevelUpScene*>(mb::Director::shared().getRunningScene()->layer());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(label("levelNumLeft"), "7");
  EXPECT_FALSE(find<mb::ImageView>("lvRight")->isVisible());
  EXPECT_FALSE(find<mb::ImageView>("next")->isVisible());
  EXPECT_FALSE(dialog->yesButton->isEnabled());
  EXPECT_FALSE(dialog->yesButton->isBright());
  EXPECT_EQ(label("levelNumright"), "0");  // not written
  EXPECT_EQ(label("costNum"), "0");
  tap(dialog->yesButton);  // disabled: takes no touch
  frames(1);
  EXPECT_EQ(running(), "LevelUpScene");
  dialog->yesCallBack(dialog->yesButton);  // nor does reaching it another way buy anything
  EXPECT_EQ(global->skill4SkillLevel, 7);
  EXPECT_EQ(global->heroSoul, 99999);
  // The direct call buys nothing but still closes the dialog, which shows a frame later.
  frames(1);
  EXPECT_EQ(running(), "SkillScene");
}

TEST_F(SkillDialogTest, ALevelUpDialogForNoSkillRowIsNotBuilt) {
  mb::LogCapture log;
  // Rows run from 1 to 6; these are the values just outside both ends and a negative one. Each
  // refusal gives null and one log entry.
  for (int row : {0, 7, -1}) EXPECT_EQ(LevelUpScene::createScene(row), nullptr) << row;
  EXPECT_EQ(log.count("LevelUpScene::init()"), 3u);
}

TEST_F(SkillDialogTest, TheComboDialogOffersTheLowestLockedStepWhateverLockWasPressed) {
  Global* global = Global::init();
  // With 6 and 7 open the lowest locked step is 8, though the lock pressed below is 11.
  global->comboLock6 = global->comboLock7 = false;
  global->saveHeroComboData();
  setSoul(300);
  ASSERT_NE(openSkills(), nullptr);
  EXPECT_FALSE(find<mb::Button>("comboLock6")->isVisible());
  EXPECT_FALSE(find<mb::Button>("comboLock7")->isVisible());
  auto* dialog = press<ComboUnlockScene>("comboLock11");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboNum, 8);
  EXPECT_EQ(label("comboNum"), "8");
  EXPECT_EQ(label("costNum"), "300");
  answer("yesButton");
  EXPECT_EQ(running(), "SkillScene");
  EXPECT_FALSE(global->comboLock8);
  // The pressed lock stays shut: the soul bought step 8 alone.
  EXPECT_TRUE(global->comboLock11);
  EXPECT_EQ(global->heroSoul, 0);
  Global* next = relaunch();
  EXPECT_FALSE(next->comboLock8);
  EXPECT_TRUE(next->comboLock9);
  EXPECT_EQ(next->heroSoul, 0);
}

TEST_F(SkillDialogTest, TheComboDialogWithTooLittleSoulOnlyCloses) {
  // One short of the 300 a step costs.
  setSoul(299);
  ASSERT_NE(openSkills(), nullptr);
  auto* dialog = press<ComboUnlockScene>("comboLock9");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->comboNum, 6);
  answer("yesButton");
  EXPECT_EQ(running(), "SkillScene");
  EXPECT_TRUE(Global::init()->comboLock6);
  EXPECT_EQ(relaunch()->heroSoul, 299);
}

TEST_F(SkillDialogTest, WithNoStepLockedTheComboDialogOffersNothingAndYesOnlyCloses) {
  Global* global = Global::init();
  for (int step = 6; step <= 12; ++step) *global->comboLockFor(step) = false;
  global->saveHeroComboData();
  setSoul(900);
  ASSERT_NE(openSkills(), nullptr);
  // Starts after the screen is built, so the message looked for comes from opening the dialog.
  mb::LogCapture log;
  EXPECT_TRUE(followRoute(Screen::Skill, "comboLock", 12));
  frames(1);
  auto* dialog = dynamic_cast<ComboUnlockScene*>(mb::Director::shared().getRunningScene()->layer());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(log.contains("---ComboUnlockScene::init() comboNum error!---"));
  EXPECT_EQ(dialog->comboNum, ComboUnlockScene::kNoStep);
  EXPECT_FALSE(find<mb::LabelAtlas>("comboNum")->isVisible());
  answer("yesButton");
  EXPECT_EQ(running(), "SkillScene");
  // 900 would have paid for three steps, so the untouched sum shows that "yes" charged nothing.
  EXPECT_EQ(global->heroSoul, 900);
  for (int step = 6; step <= 12; ++step) EXPECT_FALSE(*global->comboLockFor(step)) << step;
}

TEST_F(SkillDialogTest, ADoubleTapOnADialogButtonActsOnce) {
  // Enough for two steps, so a second tap that counted would be paid for and leave 0 in place of
  // 300.
  setSoul(600);
  SkillScene* skills = openSkills();
  ASSERT_NE(skills, nullptr);
  for (const char* button : {"yesButton", "noButton"}) {
    SCOPED_TRACE(button);
    ASSERT_NE(press<ComboUnlockScene>("comboLock12"), nullptr);
    auto* b = find<mb::Button>(button);
    tap(b);
    // No frame runs between the taps, so the dialog is still up and the second one reaches the
    // same button.
    tap(b);
    frames(2);
    // One pop: the skill screen is still there, and at most one step was paid for.
    ASSERT_EQ(mb::Director::shared().sceneStack().size(), 1u);
    // Comparing the layer itself shows that the same skill screen came back, not a newly built
    // one.
    EXPECT_EQ(mb::Director::shared().getRunningScene()->layer(), skills);
  }
  EXPECT_EQ(Global::init()->heroSoul, 300);
  EXPECT_FALSE(Global::init()->comboLock6);
  EXPECT_TRUE(Global::init()->comboLock7);
  // Two taps on a lock before its dialog has come in push one dialog.
  tap(find<mb::Button>("comboLock9"));
  tap(find<mb::Button>("comboLock9"));
  frames(1);
  EXPECT_EQ(mb::Director::shared().sceneStack().size(), 2u);
}

}  // namespace
