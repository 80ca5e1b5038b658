#pragma once
// The game state that outlives every screen: the tollgate being played, the music and sound
// switches, what the hero has bought, the six skills, the combo locks and the strength of
// each enemy kind. Screens read and write the members directly and call the matching save
// at once, so nothing is lost when the app is killed between screens. The tollgate lock
// flags are never cached: they are read from and written to the settings store each time.
#include <array>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "game/enemies/EnemyKind.h"

class Global : public mb::Ref {
 public:
  // Tollgates are numbered 1..kTollgateCount in playing order; 1 is always open.
  static constexpr int kTollgateCount = 44;

  // The one instance, created (and loaded from the settings store) on the first call; it
  // belongs to the game's part of the services in use (game/app/GameServices.h).
  static Global* init();

  // Writes heroHp, heroBlood, heroAtk, heroSoul.
  void saveHeroData();
  // Writes the six levels, the six damage factors and the four cooling times.
  void saveHeroSkillData();
  // Writes comboLock6 .. comboLock12.
  void saveHeroComboData();

  // True when tollgate n is LOCKED (the name is kept from the save format's history).
  // Tollgate 1 is always open; numbers outside 1..44 log an error line and answer locked.
  bool isTollgateUnLock(int n);
  // Marks tollgate n open in the store; numbers outside 1..44 log an error line and change
  // nothing.
  void unLockTollgate(int n);
  // The most stars (0..3) a win on tollgate n has earned, kept as "tollgateStarsN"; 0 for a
  // tollgate never won and for numbers outside 1..44.
  int tollgateStars(int n) const;
  // Keeps `stars` for tollgate n when it beats the best so far; a worse win changes nothing.
  void recordTollgateStars(int n, int stars);
  // Whether the story has played once, kept as "storySeen" (false for a fresh save).
  bool storySeen() const;
  void markStorySeen();
  // Tollgates 9, 29 and 44 end with a boss.
  static constexpr std::array<int, 3> kBossTollgates = {9, 29, 44};
  static bool isBossTollgate(int n);
  // Whether the current tollgate is one of them.
  bool isBossTollgate();

  // The lock member of combo step `step` (6..12), or null for any other step.
  bool* comboLockFor(int step);

  // Every member by its name, plus "isTollgateLock": {"2": bool, .., "44": bool} as the
  // store answers it now.
  nlohmann::json toJson() const;

  int currentTollgate;
  bool musicOn;
  bool soundOn;

  int heroHp;
  int heroBlood;
  int heroAtk;
  int heroSoul;

  int downSlashLevel;
  int jumpDownSlashLevel;
  int skill1SkillLevel;
  int skill2SkillLevel;
  int skill3SkillLevel;
  int skill4SkillLevel;

  float downSlashDamage;
  float jumpDownSlashDamage;
  float skill1SkillDamage;
  float skill2SkillDamage;
  float skill3SkillDamage;
  float skill4SkillDamage;

  // Cool-downs in ticks of 0.1 s.
  float skill1CoolingTime;
  float skill2CoolingTime;
  float skill3CoolingTime;
  float skill4CoolingTime;

  // true = that step of the attack combo is locked (steps 1..5 are always open).
  bool comboLock6;
  bool comboLock7;
  bool comboLock8;
  bool comboLock9;
  bool comboLock10;
  bool comboLock11;
  bool comboLock12;

  int blackNinjaHp;
  int blackNinjaAtk;
  int shootNinjaHp;
  int shootNinjaAtk;
  int spiderHp;
  int spiderAtk;
  int boss1Hp;
  int boss1Atk;
  int boss2Hp;
  int boss2Atk;
  int boss3Hp;
  int boss3Atk;
  int whiteNinjaHp;
  int whiteNinjaAtk;
  int girlNinjaHp;
  int girlNinjaAtk;

 private:
  Global();
  ~Global() override = default;
  void load();
};

// ---- Tables of the game's progression, shared by the screens that sell things ---------------

// Life and attack of each enemy kind (kind numbers 1..8 as the spawner uses them). Life is
// hpPerTollgate x currentTollgate + hpBase, taken once when Global is created.
struct EnemyStrength {
  int kind;
  const char* className;
  int Global::*hp;
  int Global::*atk;
  int hpBase;
  int hpPerTollgate;
  int atkValue;
};
extern const std::array<EnemyStrength, kEnemyKindCount> kEnemyStrengths;
// The row of `kind`, or null for a kind that does not exist.
const EnemyStrength* enemyStrengthFor(int kind);

// The attribute screen's purchases: each costs kAttributePrice soul.
inline constexpr int kAttributePrice = 300;
struct AttributePurchase {
  const char* label;  // the screen's label of the attribute
  int Global::*member;
  int step;
  const char* shownAs;  // the attribute's word in the screen's offer ("+15 life for 300")
};
extern const std::array<AttributePurchase, 3> kAttributePurchases;

// The six skill rows of the skill screen and the level-up dialog. Rows 5 and 6 have no
// cool-down (coolingTime is null).
struct SkillRow {
  int row;
  int Global::*level;
  float Global::*damage;
  float Global::*coolingTime;
  int priceBase;
};
extern const std::array<SkillRow, 6> kSkillRows;
inline constexpr int kMaxSkillLevel = 7;
inline constexpr int kSkillPricePerLevel = 200;
inline constexpr float kSkillDamageStep = 0.2f;
inline constexpr float kSkillCoolingStep = 5.0f;
// Row 1..6, or null.
const SkillRow* skillRowFor(int row);
// Soul asked for taking `row` from `level` to level + 1.
int skillLevelUpPrice(const SkillRow& row, int level);

// Souls after gaining `gained` (which may be negative): never below 0, and saturating at the
// top of int instead of wrapping round to a negative count.
int addSouls(int souls, int gained);

// Unlocking one combo step costs this much soul; the steps open in order 6..12.
inline constexpr int kComboUnlockPrice = 300;
inline constexpr int kFirstLockedComboStep = 6;
inline constexpr int kLastComboStep = 12;
