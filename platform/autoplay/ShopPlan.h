#pragma once
// How the bot spends soul between battles. The combo steps come first (300 each, and every
// step lengthens the chain that builds combos and damage); then attack, life and blood in
// the ratio 2 : 2 : 1, 300 each; and after every third attribute a skill level, for which
// the attribute screen saves up. Decisions only, from the saved progress.
#include "platform/autoplay/GameView.h"

namespace mb::autoplay {

// Prices of the shop, as the screens charge them.
constexpr int kAttributePrice = 300;
constexpr int kComboPrice = 300;
constexpr int kMaxSkillLevel = 7;
// The price of the next level of skill row 1..6 at level `level`.
int skillLevelPrice(int row, int level);

enum class Purchase { None, Life, Blood, Attack, Combo, SkillLevel };

struct ShopChoice {
  Purchase what = Purchase::None;
  int row = 0;    // the skill row for SkillLevel, the combo step for Combo
  int price = 0;
  bool operator==(const ShopChoice&) const = default;
};

// Attributes bought so far, read back from the hero's values.
int attributePurchases(const ProgressView& progress);
// Skill levels bought so far.
int skillLevelsBought(const ProgressView& progress);

// What to buy next on the attribute screen (None: nothing, go on).
ShopChoice nextAttributePurchase(const ProgressView& progress);
// What to buy next on the skill screen.
ShopChoice nextSkillScreenPurchase(const ProgressView& progress);
// Whether a visit to the shop would buy anything at all.
bool shoppingWorthwhile(const ProgressView& progress);

// The button that makes a purchase: "lifeAddButton", "comboLock6", "levelupButton2", ...
std::string purchaseWidget(const ShopChoice& choice);

}  // namespace mb::autoplay
