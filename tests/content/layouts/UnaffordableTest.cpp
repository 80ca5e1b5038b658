// Offers the soul does not reach, on the real layouts: they stay in sight, greyed, with their
// price and the soul still missing, on the attribute and skill screens and in the dialogs.
#include "LayoutFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/screens/AttributeScene.h"
#include "game/screens/ComboUnlockScene.h"
#include "game/screens/LevelUpScene.h"
#include "game/screens/SkillScene.h"

namespace mb::content::test {
namespace {

class UnaffordableTest : public LayoutTest {
 protected:
  static void setSoul(int soul) { Global::init()->heroSoul = soul; }
  static std::string shownText(Node* root, const std::string& name) {
    auto* label = findWidgetAs<Text>(root, name);
    if (!label) return "(no " + name + ")";
    return label->isVisible() ? label->getString() : "(hidden)";
  }
};

TEST_F(UnaffordableTest, TheAttributeScreenGreysItsOffersAndSaysWhatIsMissing) {
  struct Case {
    int soul;
    bool greyed;
    const char* shortLine;
  };
  for (Case c :
       {Case{6, true, "needs 294 more soul for any of these"},
        Case{299, true, "needs 1 more soul for any of these"}, Case{300, false, "(hidden)"}}) {
    SCOPED_TRACE(c.soul);
    setSoul(c.soul);
    RefPtr<AttributeScene> screen(AttributeScene::create());
    ASSERT_TRUE(screen);
    for (size_t i = 0; i < screen->addButtons.size(); ++i) {
      Button* button = screen->addButtons[i];
      ImageView* greyed = screen->greyedButtons[i];
      ASSERT_TRUE(button && greyed);
      // The purchase itself stays closed below its price; its greyed look stands in its place.
      EXPECT_EQ(button->isVisible(), !c.greyed);
      EXPECT_EQ(greyed->isVisible(), c.greyed);
      EXPECT_EQ(greyed->getPosition(), button->getPosition());
      EXPECT_TRUE(screen->offerLabels[i]->isVisible());
      EXPECT_NE(screen->offerLabels[i]->getString().find("for 300"), std::string::npos);
    }
    EXPECT_EQ(shownText(screen.get(), "shortCaption"), c.shortLine);
  }
}

TEST_F(UnaffordableTest, TheSkillScreenShowsEveryPriceAndGreysWhatTheSoulDoesNotReach) {
  setSoul(1250);
  Global::init()->skill2SkillLevel = 7;  // at the top level: nothing left to offer
  RefPtr<SkillScene> screen(SkillScene::create());
  ASSERT_TRUE(screen);
  struct Case {
    int row;
    const char* line;
    bool bright;
  };
  for (Case c : {Case{1, "next: 1200 soul", true}, Case{2, "(hidden)", true},
                 Case{3, "1400: needs 150 more", false}, Case{4, "1600: needs 350 more", false},
                 Case{5, "1300: needs 50 more", false}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(shownText(screen.get(), "levelPrice" + std::to_string(c.row)), c.line);
    Button* levelUp = screen->levelUpButtons[c.row - 1];
    ASSERT_NE(levelUp, nullptr);
    if (c.row == 2) continue;  // hidden at the top level
    EXPECT_EQ(levelUp->isBright(), c.bright);
    EXPECT_TRUE(levelUp->isEnabled()) << "a greyed offer still opens its dialog";
  }
  EXPECT_EQ(shownText(screen.get(), "comboPrice"), "a step: 300 soul");
  for (Button* lock : screen->comboLocks) EXPECT_TRUE(lock->isBright());

  // A purchase in a dialog leaves 50: the refresh greys the locks and says what they miss.
  setSoul(50);
  screen->levelNumUpdate(0);
  EXPECT_EQ(shownText(screen.get(), "comboPrice"), "a step: 300 soul, needs 250 more");
  for (Button* lock : screen->comboLocks) EXPECT_FALSE(lock->isBright());
  EXPECT_EQ(shownText(screen.get(), "levelPrice1"), "1200: needs 1150 more");
}

TEST_F(UnaffordableTest, TheDialogsSayTheSoulStillMissingBeforeThePress) {
  setSoul(1299);
  RefPtr<LevelUpScene> levelUp(LevelUpScene::create(5));  // 1300 at level 1
  ASSERT_TRUE(levelUp);
  EXPECT_EQ(shownText(levelUp.get(), "shortCaption"), "needs 1 more soul");
  setSoul(1300);
  RefPtr<LevelUpScene> affordable(LevelUpScene::create(5));
  EXPECT_EQ(shownText(affordable.get(), "shortCaption"), "(hidden)");
  setSoul(6);
  RefPtr<ComboUnlockScene> combo(ComboUnlockScene::create());
  ASSERT_TRUE(combo);
  EXPECT_EQ(shownText(combo.get(), "shortCaption"), "needs 294 more soul");
}

}  // namespace
}  // namespace mb::content::test
