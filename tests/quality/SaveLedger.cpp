/*
 * Recomputes from a save what its owner must have paid and earned, and compares that with the
 * battles of a reference run. The checks go from single groups to the whole: attributes, skills
 * and combo order first, then tollgate order, and last the soul account. That order matters,
 * because the price sum divides attribute gains by their step and would round away a partial one.
 * The first mismatch ends the check with its text.
 */
#include "tests/quality/SaveLedger.h"

#include <cmath>

namespace quality {

namespace {

struct SkillRow {
  const char* level;
  const char* damage;
  const char* cooling;  // null: the row has no cool-down
  float damageDefault;
  float coolingDefault;
  // Going from level l to l + 1 costs 200 * l + priceBase; the two defaults above are the level 1
  // values.
  int priceBase;
};

// The six skill rows, with the save keys as the game spells them.
const SkillRow kRows[] = {
    {"skill1SkillLevel", "skill1SkillDamage", "skill1CoolingTime", 1.2f, 140, 1000},
    {"skill2SkillLevel", "skill2SkillDamage", "skill2CoolingTime", 1.2f, 140, 1000},
    {"skill3SkillLevel", "skill3SkillDamage", "skill3CoolingTime", 0.8f, 100, 1200},
    {"skill4SkillLevel", "skill4SkillDamage", "skill4CoolingTime", 1.4f, 180, 1400},
    {"XiaKanSkillLevel", "XiaKanSkillDamage", nullptr, 1.1f, 0, 1100},
    {"TiaoXiaKanSkillLevel", "TiaoXiaKanSkillDamege", nullptr, 1.1f, 0, 1100},
};

constexpr int kAttributePrice = 300;
constexpr int kComboPrice = 300;

// A missing key reads as locked, so a fresh save counts no steps.
int combosBought(const SaveFile& s) {
  int n = 0;
  for (int step = 6; step <= 12; ++step)
    n += s.getBool("comboLock" + std::to_string(step), true) ? 0 : 1;
  return n;
}

// Gives the highest unlocked number even if there are gaps below it; check() looks for those
// separately. Tollgate 1 has no key read here and counts as open.
int highestOpen(const SaveFile& s) {
  int open = 1;
  for (int n = 2; n <= 44; ++n)
    if (!s.getBool("isTollgateLock" + std::to_string(n), true)) open = n;
  return open;
}

}  // namespace

int SaveLedger::spent(const SaveFile& s) {
  int attributes = (s.getInt("heroHp", 200) - 200) / 15 + (s.getInt("heroBlood", 100) - 100) / 10 +
                   (s.getInt("heroAtk", 10) - 10);
  int total = kAttributePrice * attributes + kComboPrice * combosBought(s);
  // Sums the price of each level passed: the first row at level 3 gives 1200 + 1400 = 2600.
  for (const SkillRow& row : kRows) {
    int level = s.getInt(row.level, 1);
    for (int l = 1; l < level; ++l) total += 200 * l + row.priceBase;
  }
  return total;
}

std::string SaveLedger::describe(const SaveFile& s) {
  return "soul " + std::to_string(s.getInt("heroSoul", 0)) + ", spent " + std::to_string(spent(s)) +
         ", open to " + std::to_string(highestOpen(s));
}

std::string SaveLedger::check(const SaveFile& s) const {
  // The hero group: attributes move in whole purchases.
  const int hp = s.getInt("heroHp", 200), blood = s.getInt("heroBlood", 100),
            atk = s.getInt("heroAtk", 10);
  if (hp < 200 || (hp - 200) % 15 != 0) return "heroHp " + std::to_string(hp);
  if (blood < 100 || (blood - 100) % 10 != 0) return "heroBlood " + std::to_string(blood);
  if (atk < 10) return "heroAtk " + std::to_string(atk);
  if (s.getInt("heroSoul", 0) < 0) return "negative soul";
  // The skill group: each level with its own damage factor and cooling time.
  for (const SkillRow& row : kRows) {
    int level = s.getInt(row.level, 1);
    if (level < 1 || level > 7) return std::string(row.level) + " " + std::to_string(level);
    float damage = row.damageDefault;
    // Repeated float addition gathers rounding error, hence the tolerance in the comparison below.
    // From 1.2, level 3 expects about 1.6.
    for (int l = 1; l < level; ++l) damage += 0.2f;
    float saved = s.getFloat(row.damage, row.damageDefault);
    if (std::fabs(saved - damage) > 1e-4f)
      return std::string(row.damage) + " " + std::to_string(saved) + " at level " +
             std::to_string(level);
    if (row.cooling) {
      // Whole numbers this small are exact in a float, so equality is enough here: 140 at level 3
      // becomes 130.
      float cooling = row.coolingDefault - 5.0f * static_cast<float>(level - 1);
      float savedCooling = s.getFloat(row.cooling, row.coolingDefault);
      if (savedCooling != cooling)
        return std::string(row.cooling) + " " + std::to_string(savedCooling) + " at level " +
               std::to_string(level);
    }
  }
  // The combo steps are bought in order.
  bool lockedSeen = false;
  for (int step = 6; step <= 12; ++step) {
    bool locked = s.getBool("comboLock" + std::to_string(step), true);
    if (!locked && lockedSeen)
      return "combo step " + std::to_string(step) + " bought before an earlier one";
    lockedSeen = lockedSeen || locked;
  }
  // Tollgates open in order.
  const int open = highestOpen(s);
  for (int n = 2; n < open; ++n)
    if (s.getBool("isTollgateLock" + std::to_string(n), true))
      return "tollgate " + std::to_string(n) + " locked below an open one";

  // The soul account, after k battles banked; a skill level or combo step may be paid and not
  // yet written.
  const int account = s.getInt("heroSoul", 0) + spent(s);
  // Amounts that may have left heroSoul with no purchase to show yet. Since the level is still the
  // old one, its next price is the one missing: with 6000 at the start and 1200 just paid for the
  // first row, soul 4800 and spent 0 balance once 1200 is added.
  std::vector<int> inFlight = {0, kComboPrice};
  for (const SkillRow& row : kRows)
    inFlight.push_back(200 * s.getInt(row.level, 1) + row.priceBase);
  int banked = startingSoul_;
  int openAfter = 1, openBefore = 1;
  // k = 0 is the state before any battle is banked, so the loop runs one past the battle count.
  for (size_t k = 0; k <= battles_.size(); ++k) {
    if (k > 0) {
      const BankedBattle& b = battles_[k - 1];
      banked += b.souls;
      openBefore = openAfter;
      // The maximum keeps a repeated win on an earlier tollgate from lowering the mark.
      if (b.won) openAfter = std::max(openAfter, b.tollgate + 1);
    }
    // The win's unlock comes right after its souls are saved.
    bool openRight = open == openAfter || (k > 0 && battles_[k - 1].won && open == openBefore);
    // Tollgates and soul must agree at the same k, so a balance that fits a different point of the
    // run is not accepted. After a first win on tollgate 1, both open = 2 and open = 1 pass.
    if (!openRight) continue;
    for (int pending : inFlight)
      if (account + pending == banked) return "";
  }
  return "soul account " + std::to_string(account) + " (soul " +
         std::to_string(s.getInt("heroSoul", 0)) + " + spent " + std::to_string(spent(s)) +
         ") matches no state of the run with tollgates open to " + std::to_string(open);
}

}  // namespace quality
