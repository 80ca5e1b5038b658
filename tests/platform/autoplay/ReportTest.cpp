/*
 * Checks the text that an autoplay run reports about its battles, the heap figure it records, and
 * the command-line options that control it. One sample record, changed slightly where a test needs
 * it, goes through both the log line and the CSV writer, so the two formats are held to the same
 * figures. The heap test measures the running process itself, and the option tests go through the
 * parser alone without starting a game.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/autoplay/BattleReport.h"
#include "platform/desktop/Options.h"
#include "tests/support/TempFolder.h"

using namespace mb::autoplay;
namespace fs = std::filesystem;

namespace {

BattleRecord won() {
  BattleRecord r;
  r.tollgate = 2;
  r.won = true;
  // 41.25 is exact in binary and lies halfway between two tenths, so the one-decimal output
  // expected below is 41.2, not 41.3.
  r.seconds = 41.25;
  r.souls = 38;
  r.stars = 2;
  r.maxCombo = 24;
  r.heroHp = 150;
  r.heroMaxHp = 200;
  r.liveHeapBytes = 3300000;
  return r;
}

TEST(BattleReportTest, LogLinesNameEveryFigure) {
  // The battle index counts from zero and the text from one: index 2 prints as "battle 3".
  EXPECT_EQ(BattleReport::logLine(2, won()),
            "battle 3: tollgate 2 won in 41.2 s, 38 souls, 2 stars, max combo 24, life 150/200");
  BattleRecord lost = won();
  lost.won = false;
  lost.stars = 0;
  lost.heroHp = 0;
  EXPECT_EQ(BattleReport::logLine(0, lost),
            "battle 1: tollgate 2 lost in 41.2 s, 38 souls, 0 stars, max combo 24, life 0/200");
  lost.stars = 1;
  // The comma matters: "1 stars," would not contain "1 star,".
  EXPECT_NE(BattleReport::logLine(0, lost).find("1 star,"), std::string::npos);
}

TEST(BattleReportTest, CsvHasAHeaderAndOneLinePerBattle) {
  fs::path dir = mbtest::makeTempFolder("mb-report");
  BattleReport report;
  report.add(won());
  BattleRecord second = won();
  second.tollgate = 3;
  second.won = false;
  second.stars = 0;
  report.add(second);
  ASSERT_TRUE(report.writeCsv((dir / "r.csv").string()));
  std::ifstream in(dir / "r.csv");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "tollgate,result,seconds,souls,stars,max_combo,hero_hp,hero_max_hp,live_heap_bytes");
  EXPECT_EQ(lines[1], "2,won,41.2,38,2,24,150,200,3300000");
  EXPECT_EQ(lines[2], "3,lost,41.2,38,0,24,150,200,3300000");
  // After a successful write the temporary name beside the target must be gone.
  EXPECT_FALSE(fs::exists(dir / "r.csv.tmp"));
  EXPECT_FALSE(report.writeCsv((dir / "no-such-folder" / "r.csv").string()));
  fs::remove_all(dir);
}

TEST(BattleReportTest, LiveHeapFollowsAllocations) {
  std::int64_t before = liveHeapBytes();
  ASSERT_GT(before, 0);
  std::vector<char*> blocks;
  // 64 blocks of 64 KiB make 4 MiB; the check below allows the growth to fall short by one block.
  for (int i = 0; i < 64; ++i) blocks.push_back(static_cast<char*>(std::malloc(64 * 1024)));
  for (char* b : blocks) b[0] = 1;
  std::int64_t during = liveHeapBytes();
  for (char* b : blocks) std::free(b);
  std::int64_t after = liveHeapBytes();
  EXPECT_GE(during - before, 4 * 1024 * 1024 - 64 * 1024);
  EXPECT_LT(after - before, 256 * 1024);
}

TEST(AutoplayOptionsTest, OptionsParse) {
  using mb::desktop::parseOptions;
  {
    const char* argv[] = {"moonblade", "--headless", "--autoplay"};
    auto p = parseOptions(3, argv);
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.options.autoplay);
    EXPECT_FALSE(p.options.autoplayUntil);
  }
  {
    const char* argv[] = {"moonblade", "--autoplay-until", "10", "--report=out.csv"};
    auto p = parseOptions(4, argv);
    EXPECT_EQ(p.error, "");
    EXPECT_TRUE(p.options.autoplay);  // implied
    // The limit is given as a separate argument and the report path after an equals sign, so both
    // ways of passing a value are covered.
    EXPECT_EQ(p.options.autoplayUntil, 10);
    EXPECT_EQ(p.options.reportPath, "out.csv");
  }
  struct Bad {
    std::vector<const char*> argv;
    const char* error;
  } bad[] = {
      {{"moonblade", "--autoplay-until", "45"}, "--autoplay-until: bad number '45'"},
      {{"moonblade", "--autoplay-until", "0"}, "--autoplay-until: bad number '0'"},
      {{"moonblade", "--autoplay-until"}, "--autoplay-until needs a value"},
      {{"moonblade", "--report", "r.csv"}, "--report needs --autoplay"},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(parseOptions(static_cast<int>(b.argv.size()), b.argv.data()).error, b.error);
  EXPECT_NE(mb::desktop::usage().find("--autoplay-until N"), std::string::npos);
}

}  // namespace
