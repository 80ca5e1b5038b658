#include "platform/autoplay/ShopPlan.h"

#include <algorithm>
#include <limits>
#include <string>

namespace mb::autoplay {

namespace {

// Rows 1..6: skills 1..4, the down-slash, the jump-down slash.
constexpr int kPriceBase[ProgressView::kSkillRows] = {1000, 1000, 1200, 1400, 1100, 1100};
// The bot levels the four skills it uses; the down-slashes it never plays.
constexpr int kLevelledRows = 4;
// Attributes do the most for the soul (a point of attack is a tenth more damage early on, a
// combo step or a skill level far less), so the skill screen gets its turn only now and then:
// a combo step after every this many attributes, and a skill level after every this many.
constexpr int kAttributesPerCombo = 4;
constexpr int kAttributesPerSkillLevel = 10;
// Blood (the skills' energy) gets one purchase in this many.
constexpr int kAttributesPerBlood = 6;

// What each attribute purchase adds (and the defaults it starts from).
constexpr int kLifeStep = 15, kLifeStart = 200;
constexpr int kBloodStep = 10, kBloodStart = 100;
constexpr int kAtkStep = 1, kAtkStart = 10;

// The counts are worked out in 64 bits and kept within int: the plan must hold up whatever
// numbers the save gives it.
using Wide = long long;
int narrow(Wide v) {
  return static_cast<int>(
      std::clamp<Wide>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Wide lifeBought(const ProgressView& p) { return (Wide{p.heroHp} - kLifeStart) / kLifeStep; }
Wide bloodBought(const ProgressView& p) { return (Wide{p.heroBlood} - kBloodStart) / kBloodStep; }
Wide atkBought(const ProgressView& p) { return (Wide{p.heroAtk} - kAtkStart) / kAtkStep; }

// The skill row to level next: the lowest level among the used skills, first row on ties.
int rowToLevel(const ProgressView& p) {
  int best = 0;
  for (int row = 1; row <= kLevelledRows; ++row) {
    int level = p.skillLevel[row - 1];
    // A level outside the game's range (the game brings the save's into it) is not bought.
    if (level < 1 || level >= kMaxSkillLevel) continue;
    if (best == 0 || level < p.skillLevel[best - 1]) best = row;
  }
  return best;
}

bool skillLevelDue(const ProgressView& p) {
  return rowToLevel(p) != 0 &&
         Wide{attributePurchases(p)} >= kAttributesPerSkillLevel * (Wide{skillLevelsBought(p)} + 1);
}

int combosBought(const ProgressView& p) {
  int bought = 0;
  for (int n = 6; n <= 12; ++n) bought += p.comboLocked[n] ? 0 : 1;
  return bought;
}

bool comboDue(const ProgressView& p) {
  return p.lowestLockedCombo() != 0 &&
         attributePurchases(p) >= kAttributesPerCombo * (combosBought(p) + 1);
}

}  // namespace

int skillLevelPrice(int row, int level) {
  if (row < 1 || row > ProgressView::kSkillRows) return 0;
  return narrow(200 * Wide{level} + kPriceBase[row - 1]);
}

int attributePurchases(const ProgressView& p) {
  return narrow(lifeBought(p) + bloodBought(p) + atkBought(p));
}

int skillLevelsBought(const ProgressView& p) {
  Wide bought = 0;
  for (int level : p.skillLevel) bought += Wide{level} - 1;
  return narrow(bought);
}

ShopChoice nextAttributePurchase(const ProgressView& p) {
  // A due combo step or skill level is bought on the skill screen; save for it.
  if (comboDue(p) || skillLevelDue(p)) return {};
  if (p.heroSoul < kAttributePrice) return {};
  if (kAttributesPerBlood * (bloodBought(p) + 1) <= Wide{attributePurchases(p)} + 1)
    return {Purchase::Blood, 0, kAttributePrice};
  // Life and attack multiply: a fight lasts as long as the life and ends as fast as the attack
  // allows. The point that adds the larger share of its own value goes first: attack while the
  // life is at least 15 (one purchase of life) times the attack, else life.
  if (p.heroHp >= kLifeStep * Wide{p.heroAtk}) return {Purchase::Attack, 0, kAttributePrice};
  return {Purchase::Life, 0, kAttributePrice};
}

ShopChoice nextSkillScreenPurchase(const ProgressView& p) {
  if (comboDue(p)) {
    if (p.heroSoul >= kComboPrice) return {Purchase::Combo, p.lowestLockedCombo(), kComboPrice};
    return {};
  }
  if (skillLevelDue(p)) {
    int row = rowToLevel(p);
    int price = skillLevelPrice(row, p.skillLevel[row - 1]);
    if (p.heroSoul >= price) return {Purchase::SkillLevel, row, price};
  }
  return {};
}

bool shoppingWorthwhile(const ProgressView& p) {
  return nextAttributePurchase(p).what != Purchase::None ||
         nextSkillScreenPurchase(p).what != Purchase::None;
}

std::string purchaseWidget(const ShopChoice& choice) {
  switch (choice.what) {
    case Purchase::Life:
      return "lifeAddButton";
    case Purchase::Blood:
      return "bloodAddButton";
    case Purchase::Attack:
      return "atkAddButton";
    case Purchase::Combo:
      return "comboLock" + std::to_string(choice.row);
    case Purchase::SkillLevel:
      return "levelupButton" + std::to_string(choice.row);
    case Purchase::None:
      break;
  }
  return "";
}

}  // namespace mb::autoplay
