// The game state against the real settings store, in a file of its own in a temp folder.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Global.h"
#include "tests/support/GameState.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Checks what Global loads from the settings store, what each of its saves writes, and the rules
// and tables around it. Each fixture test opens a settings file in its own temp folder before
// Global::init() builds the state from it, so that order must hold. A typical test changes
// members, calls a save, then goes through relaunch(), so that what it compares has come back from
// the file. The range tests at the end do without the fixture and do their own set-up and
// clean-up.
class GlobalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = mbtest::makeTempFolder("mb_global").string();
    // Checked before the path is built: with an empty folder, path_ would become the relative name
    // settings.txt, in whatever directory the tests run from.
    ASSERT_FALSE(dir_.empty());
    path_ = (dir_ / "settings.txt").string();
    ASSERT_TRUE(store().open(path_));
  }
  void TearDown() override { fs::remove_all(dir_); }
  static mb::SettingsStore& store() { return mb::SettingsStore::shared(); }
  // What a later launch sees: the store read back from the file and Global made anew.
  Global* relaunch() {
    // Global::init() returns the existing state if there is one, so the old state has to be
    // forgotten first or the reopened file would not be read into it. Callers must go on with the
    // returned pointer, not the one they held before.
    mbtest::forgetGlobal();
    store().close();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(store().open(path_));
    return Global::init();
  }
  // The keys alone, as a set, so a comparison fails on an extra or missing key but not on the
  // order in which they were written.
  std::set<std::string> storedKeys() const {
    std::set<std::string> keys;
    for (const auto& [key, value] : store().values()) keys.insert(key);
    return keys;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(GlobalTest, FirstRunStartsFromTheDefaults) {
  Global* g = Global::init();
  EXPECT_EQ(Global::init(), g);
  EXPECT_EQ(GameServices::current().global, g);
  EXPECT_EQ(g->currentTollgate, 1);
  EXPECT_TRUE(g->musicOn);
  EXPECT_TRUE(g->soundOn);
  EXPECT_EQ(g->heroHp, 200);
  EXPECT_EQ(g->heroBlood, 100);
  EXPECT_EQ(g->heroAtk, 10);
  EXPECT_EQ(g->heroSoul, 0);
  for (int* level : {&g->downSlashLevel, &g->jumpDownSlashLevel, &g->skill1SkillLevel,
                     &g->skill2SkillLevel, &g->skill3SkillLevel, &g->skill4SkillLevel})
    EXPECT_EQ(*level, 1);
  // Exact comparison holds because both sides are the same float literal. Without the f suffix the
  // right side would be a double, and 1.1 is not the same number in both types.
  EXPECT_EQ(g->downSlashDamage, 1.1f);
  EXPECT_EQ(g->jumpDownSlashDamage, 1.1f);
  EXPECT_EQ(g->skill1SkillDamage, 1.2f);
  EXPECT_EQ(g->skill2SkillDamage, 1.2f);
  EXPECT_EQ(g->skill3SkillDamage, 0.8f);
  EXPECT_EQ(g->skill4SkillDamage, 1.4f);
  EXPECT_EQ(g->skill1CoolingTime, 140.0f);
  EXPECT_EQ(g->skill2CoolingTime, 140.0f);
  EXPECT_EQ(g->skill3CoolingTime, 100.0f);
  EXPECT_EQ(g->skill4CoolingTime, 180.0f);
  for (int step = 6; step <= 12; ++step) EXPECT_TRUE(*g->comboLockFor(step)) << step;
  // Despite its name, isTollgateUnLock() answers true when the tollgate is locked, so false here
  // means that tollgate 1 is open and true below means that 2 to 44 are shut.
  EXPECT_FALSE(g->isTollgateUnLock(1));
  for (int n = 2; n <= 44; ++n) EXPECT_TRUE(g->isTollgateUnLock(n)) << n;
  // Reading defaults writes nothing.
  EXPECT_TRUE(store().values().empty());
}

TEST_F(GlobalTest, CreationReadsTheSaveFormatsKeysIncludingItsMisspelling) {
  store().setInt("heroHp", 245);
  store().setInt("heroSoul", 1234);
  store().setInt("XiaKanSkillLevel", 4);
  store().setFloat("TiaoXiaKanSkillDamege", 1.7f);
  // A decoy: a reader that took this key would give 9.0 instead of the 1.7 checked below.
  store().setFloat("TiaoXiaKanSkillDamage", 9.0f);  // the correct spelling is not the key
  store().setFloat("skill4CoolingTime", 165.0f);
  store().setBool("comboLock9", false);
  Global* g = relaunch();
  EXPECT_EQ(g->heroHp, 245);
  EXPECT_EQ(g->heroSoul, 1234);
  EXPECT_EQ(g->downSlashLevel, 4);
  EXPECT_EQ(g->jumpDownSlashDamage, 1.7f);
  EXPECT_EQ(g->skill4CoolingTime, 165.0f);
  EXPECT_FALSE(g->comboLock9);
  // No value was stored for this one, so it keeps its default beside the changed comboLock9.
  EXPECT_TRUE(g->comboLock8);
}

TEST_F(GlobalTest, EachSaveWritesExactlyItsGroupAndTheFileKeepsIt) {
  // One group of saved members: change sets them, save writes them, keys is the full set the file
  // may then hold, and check looks at a state loaded afresh.
  struct Case {
    const char* name;
    std::function<void(Global&)> change;
    std::function<void(Global&)> save;
    std::set<std::string> keys;
    std::function<void(const Global&)> check;
  };
  const Case cases[] = {
      {"hero",
       [](Global& g) {
         g.heroHp = 215;
         g.heroBlood = 110;
         g.heroAtk = 11;
         g.heroSoul = 77;
       },
       [](Global& g) { g.saveHeroData(); },
       {"heroHp", "heroBlood", "heroAtk", "heroSoul"},
       [](const Global& g) {
         EXPECT_EQ(g.heroHp, 215);
         EXPECT_EQ(g.heroBlood, 110);
         EXPECT_EQ(g.heroAtk, 11);
         EXPECT_EQ(g.heroSoul, 77);
       }},
      {"skills",
       [](Global& g) {
         g.downSlashLevel = 2;
         g.jumpDownSlashLevel = 3;
         g.skill1SkillLevel = 4;
         g.skill2SkillLevel = 5;
         g.skill3SkillLevel = 6;
         g.skill4SkillLevel = 7;
         g.downSlashDamage = 1.3f;
         g.jumpDownSlashDamage = 1.5f;
         g.skill1SkillDamage = 1.8f;
         g.skill2SkillDamage = 2.0f;
         g.skill3SkillDamage = 1.8f;
         g.skill4SkillDamage = 2.6f;
         g.skill1CoolingTime = 125;
         g.skill2CoolingTime = 120;
         g.skill3CoolingTime = 75;
         g.skill4CoolingTime = 150;
       },
       [](Global& g) { g.saveHeroSkillData(); },
       {"XiaKanSkillLevel", "TiaoXiaKanSkillLevel", "skill1SkillLevel", "skill2SkillLevel",
        "skill3SkillLevel", "skill4SkillLevel", "XiaKanSkillDamage", "TiaoXiaKanSkillDamege",
        "skill1SkillDamage", "skill2SkillDamage", "skill3SkillDamage", "skill4SkillDamage",
        "skill1CoolingTime", "skill2CoolingTime", "skill3CoolingTime", "skill4CoolingTime"},
       [](const Global& g) {
         EXPECT_EQ(g.downSlashLevel, 2);
         EXPECT_EQ(g.jumpDownSlashLevel, 3);
         EXPECT_EQ(g.skill1SkillLevel, 4);
         EXPECT_EQ(g.skill2SkillLevel, 5);
         EXPECT_EQ(g.skill3SkillLevel, 6);
         EXPECT_EQ(g.skill4SkillLevel, 7);
         EXPECT_EQ(g.downSlashDamage, 1.3f);
         EXPECT_EQ(g.jumpDownSlashDamage, 1.5f);
         EXPECT_EQ(g.skill1SkillDamage, 1.8f);
         EXPECT_EQ(g.skill2SkillDamage, 2.0f);
         EXPECT_EQ(g.skill3SkillDamage, 1.8f);
         EXPECT_EQ(g.skill4SkillDamage, 2.6f);
         EXPECT_EQ(g.skill1CoolingTime, 125.0f);
         EXPECT_EQ(g.skill2CoolingTime, 120.0f);
         EXPECT_EQ(g.skill3CoolingTime, 75.0f);
         EXPECT_EQ(g.skill4CoolingTime, 150.0f);
       }},
      {"combo",
       [](Global& g) {
         // Only three of the seven locks change, yet all seven keys are expected: a save writes
         // its whole group, not just the members that differ from their defaults.
         g.comboLock6 = false;
         g.comboLock7 = false;
         g.comboLock12 = false;
       },
       [](Global& g) { g.saveHeroComboData(); },
       {"comboLock6", "comboLock7", "comboLock8", "comboLock9", "comboLock10", "comboLock11",
        "comboLock12"},
       [](const Global& g) {
         EXPECT_FALSE(g.comboLock6);
         EXPECT_FALSE(g.comboLock7);
         EXPECT_TRUE(g.comboLock8);
         EXPECT_TRUE(g.comboLock11);
         EXPECT_FALSE(g.comboLock12);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty file and a default state, or the keys of the case before would show
    // up in storedKeys(). The file is removed while the store is closed, then opened again before
    // Global::init() reads it.
    mbtest::forgetGlobal();
    store().close();
    fs::remove(path_);
    ASSERT_TRUE(store().open(path_));
    Global* g = Global::init();
    c.change(*g);
    c.save(*g);
    EXPECT_EQ(storedKeys(), c.keys);
    c.check(*relaunch());
  }
}

// The three saves cover the hero, skill and combo groups and none carries these members, so after
// a relaunch they are back at their defaults: both switches on, tollgate 1.
TEST_F(GlobalTest, SwitchesAndTheTollgateAreNotSaved) {
  Global* g = Global::init();
  g->musicOn = false;
  g->soundOn = false;
  g->currentTollgate = 12;
  g->saveHeroData();
  g->saveHeroSkillData();
  g->saveHeroComboData();
  g = relaunch();
  EXPECT_TRUE(g->musicOn);
  EXPECT_TRUE(g->soundOn);
  EXPECT_EQ(g->currentTollgate, 1);
}

TEST_F(GlobalTest, ASecondProcessSeesWhatTheFirstSaved) {
  // The child works on a copy of this process's memory, so nothing it sets in its Global is
  // visible to the parent. Only the file at path_ connects the two.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first launch: buy things, win tollgates 1 to 3, then end without any clean-up.
    Global* g = Global::init();
    g->heroSoul = 4321;
    g->heroAtk = 13;
    g->saveHeroData();
    g->skill3SkillLevel = 3;
    g->skill3SkillDamage += 0.2f;
    g->skill3CoolingTime -= 5;
    g->saveHeroSkillData();
    g->comboLock6 = false;
    g->saveHeroComboData();
    // Winning a tollgate opens the next one, so wins in 1 to 3 unlock 2 to 4.
    for (int n = 2; n <= 4; ++n) g->unLockTollgate(n);
    // Ends the child without destructors or exit handlers, so the saves must have put their data
    // in the file by themselves. It also keeps the child from returning into the test runner,
    // where it would run TearDown and delete the folder the parent still needs.
    _exit(0);
  }
  int status = 0;
  // The parent must wait before it relaunches, or it could read the file before the child has
  // finished saving.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit, so WIFEXITED is tested first; a child
  // killed by a signal fails here too.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Global* g = relaunch();
  EXPECT_EQ(g->heroSoul, 4321);
  EXPECT_EQ(g->heroAtk, 13);
  EXPECT_EQ(g->heroHp, 200);
  EXPECT_EQ(g->skill3SkillLevel, 3);
  // The expected value is written as the same float addition the child made, not as a rounded
  // decimal.
  EXPECT_EQ(g->skill3SkillDamage, 0.8f + 0.2f);
  EXPECT_EQ(g->skill3CoolingTime, 95.0f);
  EXPECT_FALSE(g->comboLock6);
  EXPECT_TRUE(g->comboLock7);
  for (int n = 2; n <= 4; ++n) EXPECT_FALSE(g->isTollgateUnLock(n)) << n;
  EXPECT_TRUE(g->isTollgateUnLock(5));
}

TEST_F(GlobalTest, FactorsStayTheSinglePrecisionSums) {
  Global* g = Global::init();
  // Follows the member through the same float additions, so it gathers the same rounding error at
  // each step. One multiplication, 1.2f + 5 * 0.2f, could round differently.
  float expected = 1.2f;
  for (int i = 0; i < 5; ++i) {
    g->skill1SkillDamage += 0.2f;
    g->saveHeroSkillData();
    expected += 0.2f;
  }
  g = relaunch();
  EXPECT_EQ(g->skill1SkillDamage, expected);  // bit for bit
  // The member is widened to double here. 2.2 has no exact float form, so a sum kept in single
  // precision cannot equal the double literal.
  EXPECT_NE(static_cast<double>(g->skill1SkillDamage), 2.2);
  // The sixth step starts from the value read back from the file. The result is 2.4000003f and not
  // 2.4f, so a store that rounded the text of a float would show up here.
  g->skill1SkillDamage += 0.2f;
  g->saveHeroSkillData();
  g = relaunch();
  EXPECT_EQ(g->skill1SkillDamage, 2.4000003f);
}

TEST_F(GlobalTest, TollgateLockRules) {
  Global* g = Global::init();
  store().setBool("isTollgateLock1", true);  // tollgate 1 is open whatever the store says
  struct Case {
    int n;
    bool locked;
    const char* logLine;  // null: no line
  };
  const Case cases[] = {
      {1, false, nullptr},
      {2, true, nullptr},
      {7, true, nullptr},
      {44, true, nullptr},
      {45, true, "-----Global::isTollgateUnLock() error!-----"},
      {1000, true, "-----Global::isTollgateUnLock() error!-----"},
      {0, true, "-----Global::isTollgateUnLock() error!-----"},
      {-3, true, "-----Global::isTollgateUnLock() error!-----"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, so that lines logged by an earlier number are not counted
    // against this one.
    mb::LogCapture log;
    EXPECT_EQ(g->isTollgateUnLock(c.n), c.locked) << c.n;
    // Numbers outside 1 to 44 count as locked and log exactly one line; those inside must log
    // nothing.
    if (c.logLine) {
      EXPECT_EQ(log.lines(), std::vector<std::string>{c.logLine}) << c.n;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.n;
    }
  }
}

TEST_F(GlobalTest, UnlockingOpensExactlyThatTollgateAndSavesIt) {
  Global* g = Global::init();
  g->unLockTollgate(7);
  ASSERT_TRUE(store().contains("isTollgateLock7"));
  // The fallback passed is true, so a false answer can only come from the stored entry. The stored
  // flag means locked, hence false for an opened tollgate.
  EXPECT_FALSE(store().getBool("isTollgateLock7", true));
  EXPECT_FALSE(g->isTollgateUnLock(7));
  EXPECT_TRUE(g->isTollgateUnLock(6));
  EXPECT_TRUE(g->isTollgateUnLock(8));
  g->unLockTollgate(44);
  g = relaunch();
  EXPECT_FALSE(g->isTollgateUnLock(7));
  EXPECT_FALSE(g->isTollgateUnLock(44));
  // Only the two opened tollgates have entries; the others count as locked because nothing is
  // stored for them.
  EXPECT_EQ(storedKeys(), (std::set<std::string>{"isTollgateLock7", "isTollgateLock44"}));
}

TEST_F(GlobalTest, UnlockingAnUnknownTollgateLogsAndStoresNothing) {
  Global* g = Global::init();
  for (int n : {45, 0, -1}) {
    mb::LogCapture log;
    g->unLockTollgate(n);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"-----Global::unLockTollgate() error!-----"});
  }
  // Refused numbers must not leave a key behind, since it would stay in the save file.
  EXPECT_TRUE(store().values().empty());
}

TEST_F(GlobalTest, BossTollgatesAreNineTwentyNineAndFortyFour) {
  Global* g = Global::init();
  // Runs from 0 to 45, one past each end of the real range, and asks both forms: the one that uses
  // currentTollgate and the static one that takes a number.
  for (int n = 0; n <= 45; ++n) {
    g->currentTollgate = n;
    const bool boss = n == 9 || n == 29 || n == 44;
    EXPECT_EQ(g->isBossTollgate(), boss) << n;
    EXPECT_EQ(Global::isBossTollgate(n), boss) << n;  // the map asks about any tollgate
  }
}

TEST_F(GlobalTest, EnemyStrengthsAreFixedAtCreation) {
  struct Expected {
    int kind;
    int hp;
    int atk;
  };
  const Expected expected[] = {{1, 155, 8},   {2, 135, 5},   {3, 305, 10}, {4, 800, 10},
                               {5, 2500, 20}, {6, 5000, 30}, {7, 505, 15}, {8, 405, 20}};
  Global* g = Global::init();
  // Set to a late tollgate after creation to show that the strengths do not scale with it.
  g->currentTollgate = 30;
  for (const auto& e : expected) {
    const EnemyStrength* row = enemyStrengthFor(e.kind);
    ASSERT_NE(row, nullptr) << e.kind;
    // row->hp is a pointer to a member of Global, and it is looked up before ->* applies it to g,
    // so the table holds no values of its own.
    EXPECT_EQ(g->*row->hp, e.hp) << row->className;
    EXPECT_EQ(g->*row->atk, e.atk) << row->className;
  }
  // The same numbers read through the members' own names, which catches a table row that points at
  // the wrong enemy's member.
  EXPECT_EQ(g->blackNinjaHp, 155);
  EXPECT_EQ(g->shootNinjaHp, 135);
  EXPECT_EQ(g->spiderHp, 305);
  EXPECT_EQ(g->whiteNinjaHp, 505);
  EXPECT_EQ(g->girlNinjaHp, 405);
  EXPECT_EQ(g->boss3Atk, 30);
  // Kinds run from 1 to 8; outside them the lookup gives null, which a caller must check before
  // using the row.
  EXPECT_EQ(enemyStrengthFor(0), nullptr);
  EXPECT_EQ(enemyStrengthFor(9), nullptr);
}

TEST_F(GlobalTest, SkillRowsPricesAndLevelUpSteps) {
  struct Expected {
    int row;
    int firstPrice;  // from level 1; then +200 per level up to level 6
    bool hasCooling;
  };
  const Expected expected[] = {{1, 1200, true}, {2, 1200, true},  {3, 1400, true},
                               {4, 1600, true}, {5, 1300, false}, {6, 1300, false}};
  for (const auto& e : expected) {
    const SkillRow* row = skillRowFor(e.row);
    ASSERT_NE(row, nullptr);
    // The price belongs to the level being left: row 1 costs 1200 at level 1 and 1200 + 200 * 4 =
    // 2000 at level 5. There is no price to ask for at kMaxSkillLevel.
    for (int level = 1; level < kMaxSkillLevel; ++level)
      EXPECT_EQ(skillLevelUpPrice(*row, level), e.firstPrice + 200 * (level - 1))
          << "row " << e.row << " level " << level;
    // Rows 5 and 6 have no cooling time and hold a null member pointer, so code that walks all the
    // rows must test it before applying it.
    EXPECT_EQ(row->coolingTime != nullptr, e.hasCooling) << e.row;
  }
  EXPECT_EQ(skillRowFor(0), nullptr);
  EXPECT_EQ(skillRowFor(7), nullptr);

  // Each row names its own members.
  Global* g = Global::init();
  EXPECT_EQ(&(g->*skillRowFor(3)->level), &g->skill3SkillLevel);
  EXPECT_EQ(&(g->*skillRowFor(3)->coolingTime), &g->skill3CoolingTime);
  EXPECT_EQ(&(g->*skillRowFor(5)->level), &g->downSlashLevel);
  EXPECT_EQ(&(g->*skillRowFor(6)->damage), &g->jumpDownSlashDamage);

  // Six level-ups of skill 1 by the table's steps.
  const SkillRow& one = *skillRowFor(1);
  int spent = 0;
  while (g->*one.level < kMaxSkillLevel) {
    // The price has to be taken before the level goes up, or each purchase would be charged at the
    // next level's rate.
    spent += skillLevelUpPrice(one, g->*one.level);
    g->*one.level += 1;
    g->*one.damage += kSkillDamageStep;
    g->*one.coolingTime -= kSkillCoolingStep;
  }
  // Six purchases take the level from 1 to 7 and cost 10200 in all. Cooling falls by 5 each time,
  // from 140 to 110, and the damage ends on the same float sum as six saved steps of 0.2f.
  EXPECT_EQ(spent, 1200 + 1400 + 1600 + 1800 + 2000 + 2200);
  EXPECT_EQ(g->skill1SkillDamage, 2.4000003f);
  EXPECT_EQ(g->skill1CoolingTime, 110.0f);
}

TEST_F(GlobalTest, AttributePurchasesAndComboLocks) {
  Global* g = Global::init();
  EXPECT_EQ(kAttributePrice, 300);
  ASSERT_EQ(kAttributePurchases.size(), 3u);
  EXPECT_EQ(&(g->*kAttributePurchases[0].member), &g->heroHp);
  EXPECT_EQ(kAttributePurchases[0].step, 15);
  EXPECT_EQ(&(g->*kAttributePurchases[1].member), &g->heroBlood);
  EXPECT_EQ(kAttributePurchases[1].step, 10);
  EXPECT_EQ(&(g->*kAttributePurchases[2].member), &g->heroAtk);
  EXPECT_EQ(kAttributePurchases[2].step, 1);
  EXPECT_EQ(kComboUnlockPrice, 300);

  bool* const locks[] = {&g->comboLock6,  &g->comboLock7,  &g->comboLock8, &g->comboLock9,
                         &g->comboLock10, &g->comboLock11, &g->comboLock12};
  // The pointers themselves are compared, so a step must lead to its own lock and not just to one
  // with an equal value: step 6 is locks[0] and step 12 is locks[6]. Steps 5 and 13 have no lock
  // and give null.
  for (int step = 6; step <= 12; ++step) EXPECT_EQ(g->comboLockFor(step), locks[step - 6]);
  EXPECT_EQ(g->comboLockFor(5), nullptr);
  EXPECT_EQ(g->comboLockFor(13), nullptr);
}

TEST_F(GlobalTest, DumpNamesEveryMemberAndTheStoredTollgateLocks) {
  Global* g = Global::init();
  g->heroSoul = 42;
  g->unLockTollgate(2);
  const nlohmann::json j = g->toJson();
  EXPECT_EQ(j.at("currentTollgate"), 1);
  EXPECT_EQ(j.at("heroSoul"), 42);
  // The dump's key is neither the member's name nor the misspelt key of the save file, so the
  // three must not be mixed up. Reading it as a float makes the comparison with 1.1f exact.
  EXPECT_EQ(j.at("tiaoXiaKanSkillDamage").get<float>(), 1.1f);
  EXPECT_EQ(j.at("skill4CoolingTime").get<float>(), 180.0f);
  EXPECT_EQ(j.at("comboLock12"), true);
  EXPECT_EQ(j.at("girlNinjaAtk"), 20);
  EXPECT_EQ(j.at("musicOn"), true);
  // Fails as soon as a member is added to or dropped from the dump, so this count has to change
  // with it.
  EXPECT_EQ(j.size(), 47u);  // 46 members and the lock flags
  const auto& locks = j.at("isTollgateLock");
  // One flag for each of tollgates 2 to 44, keyed by the number as text. Tollgate 1 is always open
  // and has no entry.
  EXPECT_EQ(locks.size(), 43u);
  EXPECT_EQ(locks.at("2"), false);
  EXPECT_EQ(locks.at("3"), true);
  EXPECT_EQ(locks.at("44"), true);
  EXPECT_FALSE(locks.contains("1"));
}

}  // namespace

namespace {

// A save edited or damaged into values the game cannot use: each is brought into range when
// it is loaded, with one log line per key, and a sane value is left alone.
TEST(GlobalRangesTest, ValuesTheGameCannotUseAreBroughtIntoRangeOneLinePerKey) {
  const fs::path dir = mbtest::makeTempFolder("mb_global_ranges");
  ASSERT_FALSE(dir.empty());
  const std::string path = (dir / "settings.txt").string();
  {
    // The inner block closes the stream, which flushes the text to disk before the store opens the
    // file.
    std::ofstream out(path);
    out << "moonblade-settings 1\n"
           "int heroHp -5\n"
           "int heroAtk -2147483648\n"
           "int heroBlood 2147483647\n"
           "int heroSoul -40\n"
           "int skill1SkillLevel 0\n"
           "int skill2SkillLevel 99\n"
           "int skill3SkillLevel 4\n"
           "float skill1SkillDamage nan\n"
           "float skill2SkillDamage inf\n"
           "float skill3SkillDamage -1\n"
           "float skill1CoolingTime -inf\n"
           "float skill4CoolingTime 1e30\n"
           "float skill2CoolingTime 70\n"
           "end\n";
  }
  // Any state left by an earlier test must go, or Global::init() would return it and never load
  // these values.
  mbtest::forgetGlobal();
  ASSERT_TRUE(mb::SettingsStore::shared().open(path));
  // Starts after the file is opened and before the state is made, so that it holds just the lines
  // from loading; the total is checked below.
  mb::LogCapture log;
  Global* g = Global::init();
  // Double holds every int and float here exactly, so one table can compare both kinds without
  // rounding.
  const struct {
    const char* key;
    double expected;
    double actual;
  } cases[] = {
      {"heroHp", 1, static_cast<double>(g->heroHp)},
      {"heroAtk", 0, static_cast<double>(g->heroAtk)},
      {"heroBlood", 1000000, static_cast<double>(g->heroBlood)},
      {"heroSoul", 0, static_cast<double>(g->heroSoul)},
      {"skill1SkillLevel", 1, static_cast<double>(g->skill1SkillLevel)},
      {"skill2SkillLevel", kMaxSkillLevel, static_cast<double>(g->skill2SkillLevel)},
      {"skill1SkillDamage", 1.2f, g->skill1SkillDamage},  // not a number: the first-run value
      {"skill2SkillDamage", 100, g->skill2SkillDamage},
      {"skill3SkillDamage", 0, g->skill3SkillDamage},
      {"skill1CoolingTime", 0, g->skill1CoolingTime},
      {"skill4CoolingTime", 100000, g->skill4CoolingTime},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.key;
    // The space after the key ends the name, so a longer key that starts the same way is not
    // counted.
    EXPECT_EQ(log.count(std::string("settings: ") + c.key + " "), 1u) << c.key;
  }
  // The file has 13 keys and 11 of them are out of range. The equal total shows that the two sane
  // ones, and anything else, logged nothing.
  EXPECT_EQ(log.lines().size(), std::size(cases));
  // In range: kept as saved, no line.
  EXPECT_EQ(g->skill3SkillLevel, 4);
  EXPECT_EQ(g->skill2CoolingTime, 70.0f);
  // There is no fixture to tidy up here, so the state made from the damaged file is dropped and
  // the store closed before the folder goes.
  mbtest::forgetGlobal();
  mb::SettingsStore::shared().close();
  fs::remove_all(dir);
}

// A plain int sum past the maximum is undefined in C++, so addSouls() has to stop at the top. It
// also stops at the bottom: 10 - 300 gives 0, not -290.
TEST(GlobalRangesTest, SoulsSaturateInsteadOfWrapping) {
  const int top = std::numeric_limits<int>::max();
  EXPECT_EQ(addSouls(top - 5, 100), top);
  EXPECT_EQ(addSouls(top, top), top);
  EXPECT_EQ(addSouls(10, 20), 30);
  EXPECT_EQ(addSouls(10, -300), 0);
}

}  // namespace
