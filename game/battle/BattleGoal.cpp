/*
 * Turns a tollgate's spawn tables into the sentence and the quota shown to the player. A boss
 * tollgate takes its words from the boss's kind; the others look up a noun for each kind in their
 * row and join them. The count still to beat is worked out apart from that, from the battle's
 * running counters.
 */
#include "game/battle/BattleGoal.h"

#include <algorithm>
#include <array>
#include <vector>

#include "game/app/Global.h"
#include "game/battle/BattleTables.h"
#include "game/enemies/EnemyKind.h"
#include "game/enemies/EnemyKinds.h"

namespace {

struct FoeWords {
  EnemyKind kind;
  const char* one;
  const char* many;
};
// The ninjas are all "ninjas" to the player: the kinds differ by their colour and tricks.
constexpr std::array<FoeWords, 5> kFoeWords = {{
    {EnemyKind::BlackNinja, "ninja", "ninjas"},
    {EnemyKind::ShootNinja, "ninja", "ninjas"},
    {EnemyKind::WhiteNinja, "ninja", "ninjas"},
    {EnemyKind::GirlNinja, "ninja", "ninjas"},
    {EnemyKind::Spider, "spider", "spiders"},
}};

const FoeWords* foeWords(int kind) {
  for (const FoeWords& words : kFoeWords)
    if (kindNumber(words.kind) == kind) return &words;
  return nullptr;
}

// "a", "a and b", "a, b and c".
std::string joinWords(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    // The last word gets " and ", the earlier ones a comma: three words give "a, b and c".
    if (i > 0) out += i + 1 == words.size() ? " and " : ", ";
    out += words[i];
  }
  return out;
}

}  // namespace

BattleGoal battleGoalFor(int tollgate) {
  BattleGoal goal;
  if (Global::isBossTollgate(tollgate)) {
    // An unknown boss kind or one without a name falls back to "Defeat the boss"; the quota stays
    // 0.
    const EnemyKindInfo* boss = enemyKindInfo(bossKindFor(tollgate));
    goal.text = std::string("Defeat the ") + (boss && boss->bossName ? boss->bossName : "boss");
    return goal;
  }
  const size_t row = static_cast<size_t>(tollgateRow(tollgate));
  goal.quota = enemyTotalNum[row];
  const EnemyKindRow& kinds = enemyKindTable[row];
  std::vector<std::string> nouns;
  for (int i = 0; i < kindCountOf(kinds); ++i) {
    const FoeWords* words = foeWords(kinds[static_cast<size_t>(i)]);
    if (!words) continue;
    const std::string noun = goal.quota == 1 ? words->one : words->many;
    // Kinds can share a noun, so each is taken once: BlackNinja, WhiteNinja and Spider with a
    // quota of 9 give "Defeat 9 ninjas and spiders".
    if (std::find(nouns.begin(), nouns.end(), noun) == nouns.end()) nouns.push_back(noun);
  }
  if (nouns.empty()) nouns.push_back(goal.quota == 1 ? "enemy" : "enemies");
  goal.text = "Defeat " + std::to_string(goal.quota) + " " + joinWords(nouns);
  return goal;
}

int enemiesLeft(int quota, int spawnedEnemyNum, int aliveEnemyNum) {
  // With a quota of 9, 6 spawned and 2 alive, 4 have fallen and 5 are left.
  const int fallen = spawnedEnemyNum - aliveEnemyNum;
  return std::max(0, quota - fallen);
}
