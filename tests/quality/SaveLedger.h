#pragma once
// What a save may hold while the bot buys upgrades and wins battles, worked out from the
// game's own rules: each save group whole (a raised attribute always with its soul paid, a
// skill level always with its damage factor and cooling time), and the soul account
// balanced: the soul left plus the price of everything bought equals the starting soul plus
// what the battles banked, after some whole number of battles.
//
// Saves come in groups (hero, skills, combo locks, one key per tollgate), and a purchase of
// a skill level or a combo step pays in the hero group before it writes its own group, so a
// save between those two writes is a sound state too: it is allowed, and nothing else is.
#include <string>
#include <vector>

#include "tests/quality/SaveFile.h"

namespace quality {

struct BankedBattle {
  int tollgate = 0;
  bool won = false;
  int souls = 0;
};

class SaveLedger {
 public:
  SaveLedger(int startingSoul, std::vector<BankedBattle> battles)
      : startingSoul_(startingSoul), battles_(std::move(battles)) {}

  // "" when the save is a state the run passes through, else what is wrong with it.
  std::string check(const SaveFile& save) const;
  // A short description of the state (for counting the distinct states seen).
  static std::string describe(const SaveFile& save);

  // Soul spent on everything the save shows bought.
  static int spent(const SaveFile& save);

 private:
  int startingSoul_;
  std::vector<BankedBattle> battles_;
};

}  // namespace quality
