// The autoplay bot on the real program: it wins the first tollgates from a fresh save, its
// report matches what the save holds, and its recorded touches replay the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/quality/ChildRun.h"
#include "tests/quality/SaveFile.h"

using namespace quality;
using namespace std::chrono_literals;

namespace {

const std::vector<std::string> kPinned = {"--headless", "--seed", "1", "--clock", "1700000000"};

std::vector<std::string> args(std::vector<std::string> extra) {
  std::vector<std::string> all = kPinned;
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

struct CsvRow {
  int tollgate;
  std::string result;
  int souls, stars;
};

std::vector<CsvRow> readReport(const std::filesystem::path& path) {
  std::vector<CsvRow> rows;
  std::vector<std::string> lines = readLines(path);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::stringstream s(lines[i]);
    std::string field;
    std::vector<std::string> f;
    while (std::getline(s, field, ',')) f.push_back(field);
    if (f.size() < 5) continue;
    rows.push_back({std::stoi(f[0]), f[1], std::stoi(f[3]), std::stoi(f[4])});
  }
  return rows;
}

// The dump's log holds the last lines only; the bot's report lines at the end of the played
// run push older lines out, so the played log, without them, ends the replayed one.
std::vector<std::string> logWithoutBotLines(const nlohmann::json& dump) {
  std::vector<std::string> out;
  for (const auto& line : dump["log"])
    if (line.get<std::string>().rfind("autoplay:", 0) != 0) out.push_back(line);
  return out;
}

TEST(AutoplayRunTest, WinsTheFirstTollgatesFromAFreshSaveAndReportsEachBattle) {
  TempDir dir;
  ChildResult r =
      runProgram(args({"--autoplay-until", "3", "--data-dir", (dir / "data").string(), "--report",
                       (dir / "r.csv").string(), "--dump", (dir / "d.json").string()}),
                 dir / "err.txt", 120s);
  ASSERT_TRUE(r.exited()) << "signal " << r.signal << (r.timedOut ? ", timed out" : "");
  EXPECT_EQ(r.exitStatus, 0) << readText(dir / "err.txt");

  std::vector<CsvRow> rows = readReport(dir / "r.csv");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().tollgate, 3);
  EXPECT_EQ(rows.back().result, "won");
  int banked = 0;
  for (int t = 1; t <= 3; ++t) {
    bool won = false;
    for (const CsvRow& row : rows) won = won || (row.tollgate == t && row.result == "won");
    EXPECT_TRUE(won) << "tollgate " << t;
  }
  for (const CsvRow& row : rows) {
    banked += row.souls;
    if (row.result == "won") {
      EXPECT_GE(row.stars, 1);
      EXPECT_LE(row.stars, 3);
    } else {
      EXPECT_EQ(row.stars, 0);
    }
  }
  // One log line per battle, and a summary.
  std::vector<std::string> err = readLines(dir / "err.txt");
  size_t battleLines = 0;
  for (const std::string& line : err)
    battleLines += line.rfind("autoplay: battle ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(battleLines, rows.size());

  std::string why;
  std::optional<SaveFile> save = loadSave(dir / "data" / "settings.txt", why);
  ASSERT_TRUE(save) << why;
  EXPECT_FALSE(save->getBool("isTollgateLock4", true));
  EXPECT_TRUE(save->getBool("isTollgateLock5", true));
  // The souls of the report are what was banked; whatever was bought was paid for from them.
  int spent =
      300 * ((save->getInt("heroHp", 200) - 200) / 15 +
             (save->getInt("heroBlood", 100) - 100) / 10 + (save->getInt("heroAtk", 10) - 10));
  for (int n = 6; n <= 12; ++n)
    spent += save->getBool("comboLock" + std::to_string(n), true) ? 0 : 300;
  EXPECT_EQ(save->getInt("heroSoul", 0) + spent, banked);
}

TEST(AutoplayRunTest, ARecordedRunReplaysToTheSameState) {
  TempDir dir;
  std::string data = (dir / "data").string();
  ChildResult played =
      runProgram(args({"--autoplay-until", "2", "--data-dir", data, "--record",
                       (dir / "run.txt").string(), "--dump", (dir / "played.json").string()}),
                 dir / "err1.txt", 120s);
  ASSERT_TRUE(played.exited());
  ASSERT_EQ(played.exitStatus, 0) << readText(dir / "err1.txt");
  std::filesystem::remove_all(data);
  ChildResult replayed =
      runProgram({"--headless", "--script", (dir / "run.txt").string(), "--data-dir", data,
                  "--dump", (dir / "replayed.json").string()},
                 dir / "err2.txt", 120s);
  ASSERT_TRUE(replayed.exited());
  ASSERT_EQ(replayed.exitStatus, 0) << readText(dir / "err2.txt");
  nlohmann::json a = nlohmann::json::parse(readText(dir / "played.json"));
  nlohmann::json b = nlohmann::json::parse(readText(dir / "replayed.json"));
  EXPECT_EQ(a["frame"], b["frame"]);
  EXPECT_EQ(a["global"], b["global"]);
  EXPECT_EQ(a["settings"], b["settings"]);
  std::vector<std::string> playedLog = logWithoutBotLines(a);
  std::vector<std::string> replayedLog = logWithoutBotLines(b);
  ASSERT_LE(playedLog.size(), replayedLog.size());
  EXPECT_TRUE(std::equal(playedLog.begin(), playedLog.end(),
                         replayedLog.end() - static_cast<long>(playedLog.size())))
      << "the replay logged something else";
  a.erase("log");
  b.erase("log");
  EXPECT_EQ(a, b) << "the replay reached another state";
  EXPECT_FALSE(a["settings"].value("isTollgateLock3", true));
}

TEST(AutoplayRunTest, RunningOutOfFramesBeforeTheGoalIsAFailure) {
  TempDir dir;
  ChildResult r = runProgram(args({"--autoplay-until", "3", "--frames", "600", "--data-dir",
                                   (dir / "data").string(), "--report", (dir / "r.csv").string()}),
                             dir / "err.txt", 60s);
  ASSERT_TRUE(r.exited());
  EXPECT_EQ(r.exitStatus, 4);
  // The report is written all the same, with the battles so far (none in ten seconds).
  EXPECT_EQ(readLines(dir / "r.csv").size(), 1u);
}

}  // namespace

TEST(AutoplayRunTest, AfterDefeatsItFarmsBelowTheGoalButNotOnATollgateWithABoss) {
  // Tollgates 1 to 10 open and a fresh hero: tollgate 10 is lost, so the bot farms. Its first
  // farming battle is on tollgate 9, where it meets the first boss; from then on it farms on
  // tollgate 8, and 9 is not played again while the goal is 10.
  TempDir dir;
  std::map<std::string, mb::SettingsStore::Value> save;
  for (int n = 2; n <= 10; ++n) save["isTollgateLock" + std::to_string(n)] = false;
  writeSave(dir / "data" / "settings.txt", save);
  ChildResult r = runProgram(
      args({"--autoplay-until", "10", "--frames", std::to_string(60 * 60 * 6), "--data-dir",
            (dir / "data").string(), "--report", (dir / "r.csv").string()}),
      dir / "err.txt", 120s);
  ASSERT_TRUE(r.exited());
  EXPECT_EQ(r.exitStatus, 4) << "a fresh hero is not expected to win tollgate 10 in six minutes";
  std::vector<CsvRow> rows = readReport(dir / "r.csv");
  ASSERT_GE(rows.size(), 5u) << readText(dir / "err.txt").substr(0, 4000);
  EXPECT_EQ(rows[0].tollgate, 10);
  EXPECT_EQ(rows[0].result, "lost");
  EXPECT_EQ(rows[1].tollgate, 10);
  EXPECT_EQ(rows[2].tollgate, 9);
  int onEight = 0;
  for (size_t i = 3; i < rows.size(); ++i) {
    EXPECT_NE(rows[i].tollgate, 9) << "battle " << i + 1;
    onEight += rows[i].tollgate == 8 ? 1 : 0;
  }
  EXPECT_GE(onEight, 3);
}
