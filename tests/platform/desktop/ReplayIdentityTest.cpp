// Recordings made before the game's look and feel was reworked (hit flashes, view shake, the
// boss bar, the map's tollgate looks) must still play back to the same battles: everything
// shown on top of the rules draws no random numbers and changes no game state. Each fixture
// under data/replays is a recorded run (the bot's touches, with its seed and clock), an
// optional save to start from, and the dumps that run gave when it was recorded, mid-battle
// and at its end.
//
// One fault fix does change battles: a boss that teleports now lands standing on the floor
// instead of sunk into it at height 170, and spiders that teleport in the same second land
// side by side instead of on one spot. From a run's first boss teleport on, its dumps are
// expected to differ (the boss stands higher, so the blows, lunges and draws after it go
// another way). Those dumps are still written, but only the dumps taken before that frame are
// compared; a run without a teleport is compared dump for dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kFixtures = fs::path(MB_SOURCE_DIR) / "tests/platform/desktop/data/replays";

json readJson(const fs::path& p) {
  std::ifstream in(p);
  json j = json::parse(in, nullptr, false);
  return j;
}

// Every value of `expected` must be in `actual` and equal; objects may have gained keys (new
// fields that only describe what is shown), arrays must match element for element. Returns
// the path of the first difference, or an empty string.
std::string firstDifference(const json& expected, const json& actual, const std::string& path) {
  if (expected.is_object()) {
    if (!actual.is_object()) return path + " (no longer an object)";
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return path + "/" + key + " (missing)";
      std::string d = firstDifference(value, actual.at(key), path + "/" + key);
      if (!d.empty()) return d;
    }
    return "";
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return path + " (length)";
    for (size_t i = 0; i < expected.size(); ++i) {
      std::string d = firstDifference(expected[i], actual[i], path + "/" + std::to_string(i));
      if (!d.empty()) return d;
    }
    return "";
  }
  if (expected != actual) return path + ": was " + expected.dump() + ", now " + actual.dump();
  return "";
}

struct Replay {
  const char* name;  // the fixture's files: NAME.txt, NAME.save (optional), NAME.*.json
  int tollgate;      // the run's --tollgate
  // The frame of the run's first teleport of a boss (the bosses land higher since); 0 when
  // the run has none.
  int firstTeleport = 0;
};

class ReplayIdentityTest : public testing::TestWithParam<Replay> {};

TEST_P(ReplayIdentityTest, PlaysBackToTheRecordedDumps) {
  const Replay& r = GetParam();
  const fs::path dir = mbtest::makeTempFolder("mb-replay");
  fs::create_directories(dir / "data");
  const fs::path save = kFixtures / (std::string(r.name) + ".save");
  if (fs::exists(save)) fs::copy_file(save, dir / "data/settings.txt");
  std::ostringstream cmd;
  cmd << "cd " << dir << " && " << MB_BINARY_DIR << "/bin/moonblade --headless --content "
      << MB_BINARY_DIR << "/content --tollgate " << r.tollgate << " --data-dir data --script "
      << (kFixtures / (std::string(r.name) + ".txt")) << " --dump " << r.name
      << ".end.json >/dev/null 2>&1";
  const int rc = std::system(cmd.str().c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd.str();

  int compared = 0;
  int afterTeleport = 0;
  for (const auto& entry : fs::directory_iterator(kFixtures)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(std::string(r.name) + ".", 0) != 0 || entry.path().extension() != ".json")
      continue;
    const json expected = readJson(entry.path());
    ASSERT_FALSE(expected.is_discarded()) << file;
    ASSERT_TRUE(fs::exists(dir / file)) << "the replay wrote no " << file;
    const json actual = readJson(dir / file);
    ASSERT_FALSE(actual.is_discarded()) << file;
    if (r.firstTeleport > 0 && expected.value("frame", 0) >= r.firstTeleport) {
      ++afterTeleport;
      continue;
    }
    EXPECT_EQ(firstDifference(expected, actual, ""), "") << file;
    ++compared;
  }
  if (r.firstTeleport > 0) {
    EXPECT_GE(compared, 1) << "a fixture with a teleport has a dump before it";
    EXPECT_GE(afterTeleport, 1);
  } else {
    EXPECT_GE(compared, 2) << "a fixture has its dumps mid-battle and at the end";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Recorded, ReplayIdentityTest,
                         testing::Values(Replay{"combo-tollgate1", 1},
                                         Replay{"boss1-tollgate9", 9, 131},
                                         Replay{"boss3-tollgate44", 44},
                                         Replay{"lost-boss-then-shop", 9, 131}),
                         [](const testing::TestParamInfo<Replay>& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// The comparison itself: a changed number deep in a battle is found, a new key is not a change.
TEST(ReplayIdentityCompare, FindsChangedValuesAndAllowsNewKeys) {
  const json before = json::parse(R"({"battle":{"enemyList":[{"hp":10,"x":1.5}]},"frame":3})");
  json after = before;
  after["battle"]["bossBar"] = true;
  EXPECT_EQ(firstDifference(before, after, ""), "");
  after["battle"]["enemyList"][0]["hp"] = 9;
  EXPECT_EQ(firstDifference(before, after, ""), "/battle/enemyList/0/hp: was 10, now 9");
  after = before;
  after["battle"]["enemyList"].push_back(json::object());
  EXPECT_EQ(firstDifference(before, after, ""), "/battle/enemyList (length)");
}

}  // namespace
