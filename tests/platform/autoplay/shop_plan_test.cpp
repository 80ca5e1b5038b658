/*
 * Checks the shop planner by feeding its choices back into a ProgressView, as if each purchase had
 * really been made. The planner is asked about two screens: one sells life, blood and attack, the
 * other combo steps and skill levels. When something on the skill screen is due, the attribute
 * screen is expected to answer None, which saves the soul for it. The buy helper changes the same
 * figures the planner reads, so each answer depends on the purchases before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/autoplay/ShopPlan.h"

using namespace mb::autoplay;

namespace {

// With the combo steps 6 to 12 unlocked, only attributes and skill levels are left to choose from.
ProgressView allCombosBought(int soul) {
  ProgressView p;
  for (int n = 6; n <= 12; ++n) p.comboLocked[n] = false;
  p.heroSoul = soul;
  return p;
}

void buy(ProgressView& p, const ShopChoice& c) {
  p.heroSoul -= c.price;
  switch (c.what) {
    case Purchase::Life: p.heroHp += 15; break;
    case Purchase::Blood: p.heroBlood += 10; break;
    case Purchase::Attack: p.heroAtk += 1; break;
    case Purchase::Combo: p.comboLocked[c.row] = false; break;
    // Rows count from 1 and the array from 0, so row 4 raises skillLevel[3].
    case Purchase::SkillLevel: p.skillLevel[c.row - 1] += 1; break;
    case Purchase::None: break;
  }
}

TEST(ShopPlanTest, SkillLevelPricesFollowTheDialogsRule) {
  struct Case {
    // Each level adds 200 to the row's first price: row 1 costs 1200 at level 1 and 1200 + 5 x 200
    // = 2200 at level 6. Rows 0 and 7 lie outside the table and cost 0.
    int row, level, price;
  } cases[] = {{1, 1, 1200}, {1, 6, 2200}, {2, 3, 1600}, {3, 1, 1400}, {3, 6, 2400},
               {4, 1, 1600}, {4, 6, 2600}, {5, 1, 1300}, {6, 6, 2300}, {0, 1, 0}, {7, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(skillLevelPrice(c.row, c.level), c.price) << c.row << " " << c.level;
}

TEST(ShopPlanTest, NothingToBuyWithoutSoul) {
  ProgressView fresh;
  EXPECT_EQ(nextAttributePurchase(fresh), ShopChoice{});
  EXPECT_EQ(nextSkillScreenPurchase(fresh), ShopChoice{});
  EXPECT_FALSE(shoppingWorthwhile(fresh));
  ProgressView almost = allCombosBought(299);
  EXPECT_FALSE(shoppingWorthwhile(almost));
}

TEST(ShopPlanTest, ComboStepsComeFirstInOrder) {
  ProgressView p;
  // Enough for two steps of 300: 650 falls to 350, then to 50, which buys nothing more.
  p.heroSoul = 650;
  // The attribute screen saves the soul for the combo steps.
  EXPECT_EQ(nextAttributePurchase(p), ShopChoice{});
  ShopChoice first = nextSkillScreenPurchase(p);
  EXPECT_EQ(first, (ShopChoice{Purchase::Combo, 6, 300}));
  EXPECT_EQ(purchaseWidget(first), "comboLock6");
  buy(p, first);
  EXPECT_EQ(nextSkillScreenPurchase(p), (ShopChoice{Purchase::Combo, 7, 300}));
  buy(p, nextSkillScreenPurchase(p));
  EXPECT_EQ(p.heroSoul, 50);
  EXPECT_EQ(nextSkillScreenPurchase(p), ShopChoice{});
  EXPECT_TRUE(shoppingWorthwhile(allCombosBought(300)));
}

TEST(ShopPlanTest, AttributesGoTwoAttackTwoLifeOneBloodWithASkillLevelAfterEveryThird) {
  ProgressView p = allCombosBought(100000);
  std::string bought;
  for (int i = 0; i < 14; ++i) {
    ShopChoice c = nextAttributePurchase(p);
    // Soul is plentiful here, so None from the attribute screen means a skill level is due.
    if (c.what == Purchase::None) {
      c = nextSkillScreenPurchase(p);
      ASSERT_EQ(c.what, Purchase::SkillLevel) << bought;
      bought += std::to_string(c.row);
    } else {
      bought += c.what == Purchase::Attack ? 'A' : c.what == Purchase::Life ? 'L' : 'B';
    }
    buy(p, c);
  }
  // Skill rows 1..4 are levelled in turn (lowest level first).
  EXPECT_EQ(bought, "ALB1ALA2LBA3LA");
  EXPECT_EQ(p.skillLevel[4], 1);  // the down-slashes are never levelled
}

TEST(ShopPlanTest, ADueSkillLevelIsSavedForAndBoughtWhenAffordable) {
  ProgressView p = allCombosBought(1000);
  // One purchase of each attribute: 200 + 15 life, 100 + 10 blood, 10 + 1 attack.
  p.heroHp = 215;
  p.heroBlood = 110;
  p.heroAtk = 11;  // three attributes bought: a skill level is due
  EXPECT_EQ(nextAttributePurchase(p), ShopChoice{});
  EXPECT_EQ(nextSkillScreenPurchase(p), ShopChoice{});  // 1200 needed
  p.heroSoul = 1200;
  ShopChoice c = nextSkillScreenPurchase(p);
  EXPECT_EQ(c, (ShopChoice{Purchase::SkillLevel, 1, 1200}));
  EXPECT_EQ(purchaseWidget(c), "levelupButton1");
  // Skills at the top level are not offered; with all four there, attributes go on.
  for (int row = 0; row < 4; ++row) p.skillLevel[row] = kMaxSkillLevel;
  EXPECT_EQ(nextSkillScreenPurchase(p), ShopChoice{});
  // No level is left to save for, so the turn passes to the fourth attribute, an attack as in the
  // run above.
  EXPECT_EQ(nextAttributePurchase(p).what, Purchase::Attack);
}

TEST(ShopPlanTest, WidgetsOfEveryPurchase) {
  EXPECT_EQ(purchaseWidget({Purchase::Life, 0, 300}), "lifeAddButton");
  EXPECT_EQ(purchaseWidget({Purchase::Blood, 0, 300}), "bloodAddButton");
  EXPECT_EQ(purchaseWidget({Purchase::Attack, 0, 300}), "atkAddButton");
  EXPECT_EQ(purchaseWidget({Purchase::Combo, 12, 300}), "comboLock12");
  EXPECT_EQ(purchaseWidget({Purchase::SkillLevel, 4, 1600}), "levelupButton4");
  EXPECT_EQ(purchaseWidget({}), "");
}

}  // namespace
