/*
 * Loads the saved progress into one shared object, writes it back group by group, and holds the
 * tables of enemy strengths, purchases and skills. Rows of key, member pointer, first-run value
 * and range drive loading and saving alike, so one row serves a member in both directions.
 * Global::init() makes the object on first use, and its constructor loads the groups and then
 * derives the enemy strengths. A changed member reaches the store only through the save method of
 * its group, while tollgate locks, stars and the story flag go to the store directly.
 */
#include "game/app/Global.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/app/GameServices.h"
#include "game/enemies/EnemyKind.h"

namespace {

// One persisted member: its key in the settings store (the save format's spelling, which
// is not always the member's), the value a first run starts with, and the range the game can
// play with. A saved value outside the range (an edited or damaged save) is brought into it
// when the save is loaded; the caps keep every sum and product the battle makes with these
// values far inside an int.
template <class T>
struct SavedMember {
  const char* key;
  // A pointer to member, so the same row can read or write the value in whichever Global it is
  // applied to.
  T Global::*member;
  T fallback;
  T lo;
  // Both bounds are inclusive: a value equal to lo or hi is kept as it is.
  T hi;
};

// The largest stat times the largest damage factor is 1000000 x 100 = 100,000,000, about a
// twentieth of the top of int. heroSoul does not use this cap; it may reach the top of int, where
// addSouls() saturates.
constexpr int kMaxStat = 1000000;
constexpr float kMaxDamageFactor = 100.0f;
constexpr float kMaxCoolingTime = 100000.0f;

// Each save group writes its keys in this order; creation reads them in the same order.
constexpr SavedMember<int> kHeroKeys[] = {
    {"heroHp", &Global::heroHp, 200, 1, kMaxStat},
    {"heroBlood", &Global::heroBlood, 100, 0, kMaxStat},
    {"heroAtk", &Global::heroAtk, 10, 0, kMaxStat},
    {"heroSoul", &Global::heroSoul, 0, 0, std::numeric_limits<int>::max()},
};

// The strings are what existing saves contain: under a changed key the old value would no longer
// be found and the level would restart at 1. A stored 9 loads as 7, a stored 0 as 1.
constexpr SavedMember<int> kSkillLevelKeys[] = {
    {"XiaKanSkillLevel", &Global::downSlashLevel, 1, 1, kMaxSkillLevel},
    {"TiaoXiaKanSkillLevel", &Global::jumpDownSlashLevel, 1, 1, kMaxSkillLevel},
    {"skill1SkillLevel", &Global::skill1SkillLevel, 1, 1, kMaxSkillLevel},
    {"skill2SkillLevel", &Global::skill2SkillLevel, 1, 1, kMaxSkillLevel},
    {"skill3SkillLevel", &Global::skill3SkillLevel, 1, 1, kMaxSkillLevel},
    {"skill4SkillLevel", &Global::skill4SkillLevel, 1, 1, kMaxSkillLevel},
};

// Factors are stored beside the levels and neither is recomputed from the other on loading, so the
// two must be changed and saved together.
constexpr SavedMember<float> kSkillDamageKeys[] = {
    {"XiaKanSkillDamage", &Global::downSlashDamage, 1.1f, 0.0f, kMaxDamageFactor},
    // Misspelt in the save format; kept so that existing saves still load.
    {"TiaoXiaKanSkillDamege", &Global::jumpDownSlashDamage, 1.1f, 0.0f, kMaxDamageFactor},
    {"skill1SkillDamage", &Global::skill1SkillDamage, 1.2f, 0.0f, kMaxDamageFactor},
    {"skill2SkillDamage", &Global::skill2SkillDamage, 1.2f, 0.0f, kMaxDamageFactor},
    {"skill3SkillDamage", &Global::skill3SkillDamage, 0.8f, 0.0f, kMaxDamageFactor},
    {"skill4SkillDamage", &Global::skill4SkillDamage, 1.4f, 0.0f, kMaxDamageFactor},
};

// Counted in ticks of 0.1 s, so 140 is 14 seconds. The two slashes have no row because they have
// no cool-down.
constexpr SavedMember<float> kCoolingKeys[] = {
    {"skill1CoolingTime", &Global::skill1CoolingTime, 140.0f, 0.0f, kMaxCoolingTime},
    {"skill2CoolingTime", &Global::skill2CoolingTime, 140.0f, 0.0f, kMaxCoolingTime},
    {"skill3CoolingTime", &Global::skill3CoolingTime, 100.0f, 0.0f, kMaxCoolingTime},
    {"skill4CoolingTime", &Global::skill4CoolingTime, 180.0f, 0.0f, kMaxCoolingTime},
};

// Row order matters here: comboLockFor() finds a step by its position, so the rows must stay
// consecutive from step 6. The range false..true admits both values, so loading never alters a
// flag.
constexpr SavedMember<bool> kComboKeys[] = {
    {"comboLock6", &Global::comboLock6, true, false, true},
    {"comboLock7", &Global::comboLock7, true, false, true},
    {"comboLock8", &Global::comboLock8, true, false, true},
    {"comboLock9", &Global::comboLock9, true, false, true},
    {"comboLock10", &Global::comboLock10, true, false, true},
    {"comboLock11", &Global::comboLock11, true, false, true},
    {"comboLock12", &Global::comboLock12, true, false, true},
};

// One overload per stored type; the type of the row's fallback selects the store's getter, which
// lets loadGroup() be written once for all the tables.
int readStored(const char* key, int fallback) {
  return mb::SettingsStore::shared().getInt(key, fallback);
}
float readStored(const char* key, float fallback) {
  return mb::SettingsStore::shared().getFloat(key, fallback);
}
bool readStored(const char* key, bool fallback) {
  return mb::SettingsStore::shared().getBool(key, fallback);
}
// The member's type selects the setter, so a value is written as the same type that readStored()
// asks for.
void writeStored(const char* key, int value) { mb::SettingsStore::shared().setInt(key, value); }
void writeStored(const char* key, float value) { mb::SettingsStore::shared().setFloat(key, value); }
void writeStored(const char* key, bool value) { mb::SettingsStore::shared().setBool(key, value); }

// Texts for the log line of inRange(). %g drops trailing zeros: 140.0f is shown as 140 and 1.1f as
// 1.1.
std::string shown(int v) { return std::to_string(v); }
std::string shown(float v) { return mb::format("%g", static_cast<double>(v)); }
std::string shown(bool v) { return v ? "true" : "false"; }

// The stored value brought into the member's range, with one log line when it was not in it.
// Not-a-number has no place in a range and gives the first-run value.
template <class T>
T inRange(const SavedMember<T>& saved, T value) {
  // The original stays in `value`, so the end of the function can tell whether anything was
  // changed.
  T kept = value;
  // Must come before the bounds: not-a-number compares false with both of them and would pass
  // through unchanged. The int and bool versions are compiled without this test.
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) kept = saved.fallback;
  }
  if (kept < saved.lo) kept = saved.lo;
  if (kept > saved.hi) kept = saved.hi;
  // Not-a-number is unequal to everything, so its replacement is logged too. Only the returned
  // value is corrected; the store keeps the old one until the group is next saved.
  if (kept != value)
    mb::log("settings: %s %s is outside %s..%s; %s is used", saved.key, shown(value).c_str(),
            shown(saved.lo).c_str(), shown(saved.hi).c_str(), shown(kept).c_str());
  return kept;
}

// The array is taken by reference so that its length N is deduced and a new row is picked up
// without touching this code.
template <class T, size_t N>
void loadGroup(Global& state, const SavedMember<T> (&group)[N]) {
  for (const auto& saved : group)
    state.*saved.member = inRange(saved, readStored(saved.key, saved.fallback));
}

// Opens no batch itself; the caller does, which lets saveHeroSkillData() put three groups into
// one.
template <class T, size_t N>
void saveGroup(const Global& state, const SavedMember<T> (&group)[N]) {
  for (const auto& saved : group) writeStored(saved.key, state.*saved.member);
}

// Builds one key per tollgate, such as "isTollgateLock7" for 7. Changing the prefix would make
// saved locks unreadable.
std::string tollgateLockKey(int n) { return "isTollgateLock" + std::to_string(n); }
std::string tollgateStarsKey(int n) { return "tollgateStars" + std::to_string(n); }
constexpr const char* kStorySeenKey = "storySeen";

// The lock and star methods ask this first, so they form no key for a number outside 1..44.
bool isTollgateNumber(int n) { return n >= 1 && n <= Global::kTollgateCount; }

}  // namespace

// A new enemy kind needs its row here: the array's length is kEnemyKindCount, a missing row would
// be filled with zeros and nulls, and the constructor writes through the member pointers of each
// row.
const std::array<EnemyStrength, kEnemyKindCount> kEnemyStrengths = {{
    {kindNumber(EnemyKind::BlackNinja), "enemyBlackNinja", &Global::blackNinjaHp,
     &Global::blackNinjaAtk, 150, 5, 8},
    {kindNumber(EnemyKind::ShootNinja), "enemyShootNinja", &Global::shootNinjaHp,
     &Global::shootNinjaAtk, 130, 5, 5},
    {kindNumber(EnemyKind::Spider), "enemyZhiZhu", &Global::spiderHp, &Global::spiderAtk, 300, 5,
     10},
    {kindNumber(EnemyKind::Boss1), "enemyBoss1", &Global::boss1Hp, &Global::boss1Atk, 800, 0, 10},
    {kindNumber(EnemyKind::Boss2), "enemyBoss2", &Global::boss2Hp, &Global::boss2Atk, 2500, 0, 20},
    {kindNumber(EnemyKind::Boss3), "enemyBoss3", &Global::boss3Hp, &Global::boss3Atk, 5000, 0, 30},
    {kindNumber(EnemyKind::WhiteNinja), "enemyWhiteNinja", &Global::whiteNinjaHp,
     &Global::whiteNinjaAtk, 500, 5, 15},
    {kindNumber(EnemyKind::GirlNinja), "enemyGirlNinja", &Global::girlNinjaHp,
     &Global::girlNinjaAtk, 400, 5, 20},
}};

// The number is the amount one purchase adds, so a first purchase of life takes the starting 200
// to 215.
const std::array<AttributePurchase, 3> kAttributePurchases = {{
    {"life", &Global::heroHp, 15, "life"},
    {"blood", &Global::heroBlood, 10, "blood"},
    {"atk", &Global::heroAtk, 1, "attack"},
}};

// Rows 5 and 6 carry a null cooling pointer, which must be tested before it is applied to a
// Global.
const std::array<SkillRow, 6> kSkillRows = {{
    {1, &Global::skill1SkillLevel, &Global::skill1SkillDamage, &Global::skill1CoolingTime, 1000},
    {2, &Global::skill2SkillLevel, &Global::skill2SkillDamage, &Global::skill2CoolingTime, 1000},
    {3, &Global::skill3SkillLevel, &Global::skill3SkillDamage, &Global::skill3CoolingTime, 1200},
    {4, &Global::skill4SkillLevel, &Global::skill4SkillDamage, &Global::skill4CoolingTime, 1400},
    {5, &Global::downSlashLevel, &Global::downSlashDamage, nullptr, 1100},
    {6, &Global::jumpDownSlashLevel, &Global::jumpDownSlashDamage, nullptr, 1100},
}};

// Searches by the row's kind number, not by position, so the table's order is free. The pointer
// leads into the table itself and is not the caller's to delete.
const EnemyStrength* enemyStrengthFor(int kind) {
  for (const auto& row : kEnemyStrengths)
    if (row.kind == kind) return &row;
  return nullptr;
}

const SkillRow* skillRowFor(int row) {
  for (const auto& r : kSkillRows)
    if (r.row == row) return &r;
  return nullptr;
}

// The sum is made in long long because an int sum could overflow before the clamp sees it. With
// 100 souls, a gain of -300 gives -200 and so 0; at the top of int, a gain of 50 leaves the count
// unchanged.
int addSouls(int souls, int gained) {
  long long sum = static_cast<long long>(souls) + gained;
  return static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
}

// `level` is the level being left: row 1 costs 200 x 1 + 1000 = 1200 from level 1 and 2200 from
// level 6. The maximum level is not considered here, so callers test it themselves.
int skillLevelUpPrice(const SkillRow& row, int level) {
  return kSkillPricePerLevel * level + row.priceBase;
}

// The instance belongs to the game's part of the services in use.
Global* Global::init() {
  // The services hold the one reference and release it in their destructor. Callers borrow the
  // pointer and must not keep it beyond those services.
  GameServices& game = GameServices::current();
  if (!game.global) game.global = new Global();
  return game.global;
}

// These three values belong to no saved group, so each new Global starts at tollgate 1 with music
// and sound on.
Global::Global() : currentTollgate(1), musicOn(true), soundOn(true) {
  load();
  // Strengths follow the tollgate set just above (1) and are not recomputed when the
  // player moves on: every battle of the run meets the same enemies.
  for (const auto& row : kEnemyStrengths) {
    // With tollgate 1 a BlackNinja gets 5 x 1 + 150 = 155 life; the bosses have 0 per tollgate and
    // get their base alone.
    this->*row.hp = row.hpPerTollgate * currentTollgate + row.hpBase;
    this->*row.atk = row.atkValue;
  }
}

// A new table of saved members has to be added here and in one of the save methods, or its members
// stay unset or are never written.
void Global::load() {
  loadGroup(*this, kHeroKeys);
  loadGroup(*this, kSkillLevelKeys);
  loadGroup(*this, kSkillDamageKeys);
  loadGroup(*this, kCoolingKeys);
  loadGroup(*this, kComboKeys);
}

// Each save is one batch of the store, so a crash leaves its whole group old or new.
void Global::saveHeroData() {
  // The batch lasts as long as this named object, so it has to be declared before the writes and
  // live until the method ends.
  mb::SettingsStore::Batch batch(mb::SettingsStore::shared());
  saveGroup(*this, kHeroKeys);
}

// Levels, factors and cooling times share one batch, so a crash cannot leave a raised level beside
// its old damage.
void Global::saveHeroSkillData() {
  mb::SettingsStore::Batch batch(mb::SettingsStore::shared());
  saveGroup(*this, kSkillLevelKeys);
  saveGroup(*this, kSkillDamageKeys);
  saveGroup(*this, kCoolingKeys);
}

void Global::saveHeroComboData() {
  mb::SettingsStore::Batch batch(mb::SettingsStore::shared());
  saveGroup(*this, kComboKeys);
}

bool Global::isTollgateUnLock(int n) {
  if (!isTollgateNumber(n)) {
    mb::log("-----Global::isTollgateUnLock() error!-----");
    return true;
  }
  if (n == 1) return false;
  // A missing flag means locked, which is why unLockTollgate() stores an explicit false.
  return mb::SettingsStore::shared().getBool(tollgateLockKey(n), true);
}

void Global::unLockTollgate(int n) {
  if (!isTollgateNumber(n)) {
    mb::log("-----Global::unLockTollgate() error!-----");
    return;
  }
  mb::SettingsStore::shared().setBool(tollgateLockKey(n), false);
}

bool Global::storySeen() const { return mb::SettingsStore::shared().getBool(kStorySeenKey, false); }
void Global::markStorySeen() { mb::SettingsStore::shared().setBool(kStorySeenKey, true); }

int Global::tollgateStars(int n) const {
  if (!isTollgateNumber(n)) return 0;
  // A damaged count such as 7 reads as 3, so recordTollgateStars() also compares against a value
  // in range.
  return std::clamp(mb::SettingsStore::shared().getInt(tollgateStarsKey(n), 0), 0, 3);
}

void Global::recordTollgateStars(int n, int stars) {
  if (!isTollgateNumber(n)) return;
  stars = std::clamp(stars, 0, 3);
  // With a best of 2, a win with 1 or 2 stars writes nothing and one with 3 replaces it.
  if (stars > tollgateStars(n)) mb::SettingsStore::shared().setInt(tollgateStarsKey(n), stars);
}

bool Global::isBossTollgate(int n) {
  return std::find(kBossTollgates.begin(), kBossTollgates.end(), n) != kBossTollgates.end();
}

bool Global::isBossTollgate() { return isBossTollgate(currentTollgate); }

bool* Global::comboLockFor(int step) {
  // Also guards the index below: step 5 would give -1. Step 8 gives index 2, the row of
  // comboLock8.
  if (step < kFirstLockedComboStep || step > kLastComboStep) return nullptr;
  // The combo keys are listed step by step from the first lockable one.
  return &(this->*kComboKeys[step - kFirstLockedComboStep].member);
}

// The dump's names differ in places from the save keys ("xiaKanSkillLevel" here,
// "XiaKanSkillLevel" in the store), so the saved-member tables cannot supply them.
nlohmann::json Global::toJson() const {
  nlohmann::json j;
  // The keys are the dump's names, written out so that they stay when a member is renamed.
  j["currentTollgate"] = currentTollgate;
  j["musicOn"] = musicOn;
  j["soundOn"] = soundOn;
  j["heroHp"] = heroHp;
  j["heroBlood"] = heroBlood;
  j["heroAtk"] = heroAtk;
  j["heroSoul"] = heroSoul;
  j["xiaKanSkillLevel"] = downSlashLevel;
  j["tiaoXiaKanSkillLevel"] = jumpDownSlashLevel;
  j["skill1SkillLevel"] = skill1SkillLevel;
  j["skill2SkillLevel"] = skill2SkillLevel;
  j["skill3SkillLevel"] = skill3SkillLevel;
  j["skill4SkillLevel"] = skill4SkillLevel;
  j["xiaKanSkillDamage"] = downSlashDamage;
  j["tiaoXiaKanSkillDamage"] = jumpDownSlashDamage;
  j["skill1SkillDamage"] = skill1SkillDamage;
  j["skill2SkillDamage"] = skill2SkillDamage;
  j["skill3SkillDamage"] = skill3SkillDamage;
  j["skill4SkillDamage"] = skill4SkillDamage;
  j["skill1CoolingTime"] = skill1CoolingTime;
  j["skill2CoolingTime"] = skill2CoolingTime;
  j["skill3CoolingTime"] = skill3CoolingTime;
  j["skill4CoolingTime"] = skill4CoolingTime;
  j["comboLock6"] = comboLock6;
  j["comboLock7"] = comboLock7;
  j["comboLock8"] = comboLock8;
  j["comboLock9"] = comboLock9;
  j["comboLock10"] = comboLock10;
  j["comboLock11"] = comboLock11;
  j["comboLock12"] = comboLock12;
  j["blackNinjaHp"] = blackNinjaHp;
  j["blackNinjaAtk"] = blackNinjaAtk;
  j["shootNinjaHp"] = shootNinjaHp;
  j["shootNinjaAtk"] = shootNinjaAtk;
  j["spiderHp"] = spiderHp;
  j["spiderAtk"] = spiderAtk;
  j["boss1Hp"] = boss1Hp;
  j["boss1Atk"] = boss1Atk;
  j["boss2Hp"] = boss2Hp;
  j["boss2Atk"] = boss2Atk;
  j["boss3Hp"] = boss3Hp;
  j["boss3Atk"] = boss3Atk;
  j["whiteNinjaHp"] = whiteNinjaHp;
  j["whiteNinjaAtk"] = whiteNinjaAtk;
  j["girlNinjaHp"] = girlNinjaHp;
  j["girlNinjaAtk"] = girlNinjaAtk;
  // Starts at 2 because tollgate 1 is open without consulting a flag. As in isTollgateUnLock(),
  // true means locked and is the answer for a missing key.
  nlohmann::json locks = nlohmann::json::object();
  for (int n = 2; n <= kTollgateCount; ++n)
    locks[std::to_string(n)] = mb::SettingsStore::shared().getBool(tollgateLockKey(n), true);
  j["isTollgateLock"] = locks;
  return j;
}
