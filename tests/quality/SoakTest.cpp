// Soak: the bot plays from a fresh save through the tollgates in one process (under the
// sanitizers in the second CI pass), and the run must stay clean: no sanitizer report, no
// error line, and a live heap after each battle within 1 MB of the first battle's.
//
// The default goal is tollgate 10, past the first boss, which the bot beats only after
// farming tollgate 8 for attributes (close to two hundred battles in all). MB_SOAK_UNTIL=N sets
// another goal (`make soak` plays all 44).
#include <gtest/gtest.h>

#include <sstream>

#include "tests/quality/ChildRun.h"

using namespace quality;
using namespace std::chrono_literals;

namespace {

constexpr long kDefaultGoal = 10;
constexpr std::int64_t kHeapSlack = 1 << 20;

struct Battle {
  int tollgate = 0;
  bool won = false;
  std::int64_t heap = -1;
};

std::vector<Battle> readBattles(const std::filesystem::path& csv) {
  std::vector<Battle> out;
  std::vector<std::string> lines = readLines(csv);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::stringstream s(lines[i]);
    std::vector<std::string> f;
    for (std::string field; std::getline(s, field, ',');) f.push_back(field);
    if (f.size() < 9) continue;
    out.push_back({std::stoi(f[0]), f[1] == "won", std::stoll(f[8])});
  }
  return out;
}

TEST(SoakTest, TheBotPlaysFromAFreshSaveWithACleanRunAndASteadyHeap) {
  const long goal = fromEnvironment("MB_SOAK_UNTIL", kDefaultGoal);
  TempDir dir;
  // Under the sanitizers the run takes minutes (about five on one core here); the child's
  // limit stays under CI's 15 minutes per test, so a slow run fails here with its log.
  ChildResult r =
      runProgram({"--headless", "--seed", "1", "--clock", "1700000000", "--autoplay-until",
                  std::to_string(goal), "--data-dir", (dir / "data").string(), "--report",
                  (dir / "soak.csv").string()},
                 dir / "err.txt", std::chrono::minutes(fromEnvironment("MB_SOAK_MINUTES", 14)));
  std::vector<std::string> err = readLines(dir / "err.txt");
  ASSERT_TRUE(r.exited()) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
  std::cout << "soak: " << r.seconds << " s wall to tollgate " << goal << "\n";
  for (const std::string& line : sanitizerReports(err)) ADD_FAILURE() << line;
  for (const std::string& line : errorLines(err)) ADD_FAILURE() << "error line: " << line;
  EXPECT_EQ(r.exitStatus, 0);

  std::vector<Battle> battles = readBattles(dir / "soak.csv");
  ASSERT_FALSE(battles.empty());
  for (long t = 1; t <= goal; ++t) {
    bool won = false;
    for (const Battle& b : battles) won = won || (b.tollgate == t && b.won);
    EXPECT_TRUE(won) << "tollgate " << t << " was not won";
  }
  const std::int64_t first = battles.front().heap;
  ASSERT_GT(first, 0);
  std::int64_t highest = first;
  for (const Battle& b : battles) {
    highest = std::max(highest, b.heap);
    EXPECT_LE(b.heap - first, kHeapSlack)
        << "tollgate " << b.tollgate << ": live heap " << b.heap << " bytes against " << first
        << " after the first battle";
  }
  std::cout << "soak: " << battles.size() << " battles, live heap " << first << " .. " << highest
            << " bytes\n";
}

}  // namespace
