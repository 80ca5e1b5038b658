#pragma once
// How the bot spends soul between battles. Attributes (300 each) do the most for the soul:
// attack while the life is at least 15 times the attack, else life (the two multiply in a
// fight), and blood as one purchase in six. A combo step (300) after every fourth attribute
// and a skill level after every tenth, both saved up for on the attribute screen. Decisions
// only, from the saved progress.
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
  int row = 0;  // the skill row for SkillLevel, the combo step for Combo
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
