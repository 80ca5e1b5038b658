#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/autoplay/ShopPlan.h"

using namespace mb::autoplay;

namespace {

ProgressView allCombosBought(int soul) {
  ProgressView p;
  for (int n = 6; n <= 12; ++n) p.comboLocked[n] = false;
  p.heroSoul = soul;
  return p;
}

void buy(ProgressView& p, const ShopChoice& c) {
  p.heroSoul -= c.price;
  switch (c.what) {
    case Purchase::Life:
      p.heroHp += 15;
      break;
    case Purchase::Blood:
      p.heroBlood += 10;
      break;
    case Purchase::Attack:
      p.heroAtk += 1;
      break;
    case Purchase::Combo:
      p.comboLocked[c.row] = false;
      break;
    case Purchase::SkillLevel:
      p.skillLevel[c.row - 1] += 1;
      break;
    case Purchase::None:
      break;
  }
}

TEST(ShopPlanTest, SkillLevelPricesFollowTheDialogsRule) {
  struct Case {
    int row, level, price;
  } cases[] = {{1, 1, 1200}, {1, 6, 2200}, {2, 3, 1600}, {3, 1, 1400}, {3, 6, 2400}, {4, 1, 1600},
               {4, 6, 2600}, {5, 1, 1300}, {6, 6, 2300}, {0, 1, 0},    {7, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(skillLevelPrice(c.row, c.level), c.price) << c.row << " " << c.level;
}

TEST(ShopPlanTest, NothingToBuyWithoutSoul) {
  ProgressView fresh;
  EXPECT_EQ(nextAttributePurchase(fresh), ShopChoice{});
  EXPECT_EQ(nextSkillScreenPurchase(fresh), ShopChoice{});
  EXPECT_FALSE(shoppingWorthwhile(fresh));
  ProgressView almost = allCombosBought(299);
  EXPECT_FALSE(shoppingWorthwhile(almost));
}

// The letter of what a shop step chose: A, L, B for attributes, C for a combo step, the
// row number for a skill level.
char letterOf(const ShopChoice& c) {
  switch (c.what) {
    case Purchase::Attack:
      return 'A';
    case Purchase::Life:
      return 'L';
    case Purchase::Blood:
      return 'B';
    case Purchase::Combo:
      return 'C';
    case Purchase::SkillLevel:
      return static_cast<char>('0' + c.row);
    case Purchase::None:
      break;
  }
  return '-';
}

// Shops as the bot does after a battle: the attribute screen first, then the skill screen,
// and back while either buys something.
std::string shopUntilSpent(ProgressView& p, int purchases) {
  std::string bought;
  while (static_cast<int>(bought.size()) < purchases) {
    ShopChoice c = nextAttributePurchase(p);
    if (c.what == Purchase::None) c = nextSkillScreenPurchase(p);
    if (c.what == Purchase::None) break;
    bought += letterOf(c);
    buy(p, c);
  }
  return bought;
}

TEST(ShopPlanTest, AttackFirstThenLifeAndAttackInTurnWithBloodNowAndThen) {
  ProgressView p = allCombosBought(100000);
  // Attack while the life is at least 15 times the attack (200 >= 15 x 13, not 15 x 14);
  // blood as the sixth and the twelfth; the tenth attribute brings skill row 1 its level.
  EXPECT_EQ(shopUntilSpent(p, 13), "AAAALBALAL1AB");
  EXPECT_EQ(p.heroAtk, 17);
  EXPECT_EQ(p.heroHp, 245);
  EXPECT_EQ(p.heroBlood, 120);
  EXPECT_EQ(p.skillLevel[0], 2);
}

TEST(ShopPlanTest, LifeStaysNearFifteenTimesTheAttackOverALongRun) {
  ProgressView p = allCombosBought(1000000);
  ASSERT_EQ(shopUntilSpent(p, 121).size(),
            121u);  // the last one is the level the 110th attribute made due
  EXPECT_NEAR(p.heroHp, 15 * p.heroAtk, 15);
  const int blood = (p.heroBlood - 100) / 10, attributes = attributePurchases(p);
  EXPECT_EQ(blood, attributes / 6);
  // One skill level for every ten attributes, spread evenly over rows 1..4 only.
  EXPECT_EQ(skillLevelsBought(p), attributes / 10);
  for (int row = 0; row < 4; ++row)
    EXPECT_NEAR(p.skillLevel[row], 1 + attributes / 40.0, 1.0) << row;
  EXPECT_EQ(p.skillLevel[4], 1);  // the down-slashes are never levelled
  EXPECT_EQ(p.skillLevel[5], 1);
}

TEST(ShopPlanTest, ComboStepsComeInOrderAfterEveryFourAttributes) {
  ProgressView p;
  p.heroSoul = 3000;
  EXPECT_EQ(shopUntilSpent(p, 10), "AAAACLBALC");
  EXPECT_FALSE(p.comboLocked[7]);
  EXPECT_TRUE(p.comboLocked[8]);
  // A due step is saved for: the attribute screen buys nothing until it is paid.
  ProgressView due;
  due.heroAtk = 14;  // four attributes, no step yet
  due.heroSoul = 299;
  EXPECT_EQ(nextAttributePurchase(due), ShopChoice{});
  EXPECT_EQ(nextSkillScreenPurchase(due), ShopChoice{});
  due.heroSoul = 300;
  ShopChoice step = nextSkillScreenPurchase(due);
  EXPECT_EQ(step, (ShopChoice{Purchase::Combo, 6, 300}));
  EXPECT_EQ(purchaseWidget(step), "comboLock6");
  EXPECT_TRUE(shoppingWorthwhile(due));
}

TEST(ShopPlanTest, ADueSkillLevelIsSavedForAndBoughtWhenAffordable) {
  ProgressView p = allCombosBought(1000);
  p.heroHp = 215;
  p.heroBlood = 110;
  p.heroAtk = 18;  // ten attributes bought: a skill level is due
  EXPECT_EQ(nextAttributePurchase(p), ShopChoice{});
  EXPECT_EQ(nextSkillScreenPurchase(p), ShopChoice{});  // 1200 needed
  p.heroSoul = 1200;
  ShopChoice c = nextSkillScreenPurchase(p);
  EXPECT_EQ(c, (ShopChoice{Purchase::SkillLevel, 1, 1200}));
  EXPECT_EQ(purchaseWidget(c), "levelupButton1");
  // Skills at the top level are not offered; with all four there, attributes go on.
  for (int row = 0; row < 4; ++row) p.skillLevel[row] = kMaxSkillLevel;
  EXPECT_EQ(nextSkillScreenPurchase(p), ShopChoice{});
  EXPECT_EQ(nextAttributePurchase(p).what, Purchase::Life);
}

TEST(ShopPlanTest, WidgetsOfEveryPurchase) {
  EXPECT_EQ(purchaseWidget({Purchase::Life, 0, 300}), "lifeAddButton");
  EXPECT_EQ(purchaseWidget({Purchase::Blood, 0, 300}), "bloodAddButton");
  EXPECT_EQ(purchaseWidget({Purchase::Attack, 0, 300}), "atkAddButton");
  EXPECT_EQ(purchaseWidget({Purchase::Combo, 12, 300}), "comboLock12");
  EXPECT_EQ(purchaseWidget({Purchase::SkillLevel, 4, 1600}), "levelupButton4");
  EXPECT_EQ(purchaseWidget({}), "");
}

// Whatever a save holds, the plan answers without overflowing (the sanitizer build checks
// every sum) and never asks for a purchase it cannot pay.
TEST(ShopPlanTest, ExtremeValuesFromTheSaveGiveAPlanAndNoOverflow) {
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  for (int value : {lo, -1, 0, 1, 7, 99, hi}) {
    ProgressView p;
    p.heroHp = p.heroBlood = p.heroAtk = p.heroSoul = value;
    p.skillLevel.fill(value);
    for (int n = 6; n <= 12; ++n) p.comboLocked[n] = value % 2 == 0;
    for (const ShopChoice& c : {nextAttributePurchase(p), nextSkillScreenPurchase(p)}) {
      if (c.what == Purchase::None) continue;
      EXPECT_GE(p.heroSoul, c.price) << value;
      EXPECT_GT(c.price, 0) << value;
    }
    shoppingWorthwhile(p);
    EXPECT_GE(skillLevelPrice(1, value), value > 0 ? 1000 : lo) << value;
  }
}

}  // namespace
