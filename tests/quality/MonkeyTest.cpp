// Monkey: random touches, drags, keys and timing across every screen the main menu leads to,
// from a seed, on the real program. No crash, no hang (every frame runs within a generous
// limit), the settings file readable whenever it is looked at during the run, and the same
// script played again reaching the same state.
//
// 200 000 frames (MB_MONKEY_FRAMES sets another length; `make monkey` plays a million).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "tests/quality/ChildRun.h"
#include "tests/quality/MonkeyScript.h"
#include "tests/quality/SaveFile.h"

using namespace quality;
using namespace std::chrono_literals;

namespace {

constexpr long kDefaultFrames = 200000;

struct MonkeyRun {  // NOLINT(bugprone-exception-escape): its implicit moves of the dump may throw,
                    // as a test may
  ChildResult result;
  nlohmann::json dump;
  int saveLooks = 0;
  std::vector<std::string> damaged;
};

// Plays the script into a fresh data folder at `data`, looking at the settings file every
// 50 ms while the program runs.
MonkeyRun play(const std::filesystem::path& script, const std::filesystem::path& data,
               const std::filesystem::path& dumpPath, const std::filesystem::path& errPath,
               long frames) {
  std::filesystem::remove_all(data);
  MonkeyRun run;
  Child child({"--headless", "--verbose", "--script", script.string(), "--data-dir", data.string(),
               "--dump", dumpPath.string()},
              errPath);
  // A generous limit: far more than the slowest sanitizer build needs per frame.
  const double limit = 60.0 + static_cast<double>(frames) * 0.01;
  while (child.running() && child.elapsed() < limit) {
    std::string why;
    if (std::filesystem::exists(data / "settings.txt")) {
      ++run.saveLooks;
      if (!loadSave(data / "settings.txt", why)) run.damaged.push_back(why);
    }
    std::this_thread::sleep_for(50ms);
  }
  run.result = child.wait(1s);
  if (std::filesystem::exists(dumpPath)) run.dump = nlohmann::json::parse(readText(dumpPath));
  return run;
}

// The screens a run entered, from the host events it sent ("[host] Enter Map 3", a debug line
// that --verbose puts on standard error).
std::set<std::string> screensEntered(const std::filesystem::path& errPath) {
  std::set<std::string> seen;
  for (const std::string& line : readLines(errPath))
    if (line.rfind("[host] Enter ", 0) == 0) seen.insert(line.substr(13, line.rfind(' ') - 13));
  return seen;
}

TEST(MonkeyTest, RandomInputNeverCrashesHangsOrDamagesTheSaveAndReplaysAlike) {
  const long frames = fromEnvironment("MB_MONKEY_FRAMES", kDefaultFrames);
  const std::uint32_t seed =
      static_cast<std::uint32_t>(fromEnvironment("MB_MONKEY_SEED", 20261222));
  TempDir dir;
  std::vector<mb::Vec2> spots = layoutHotSpots(std::string(MB_BINARY_DIR) + "/content");
  ASSERT_GT(spots.size(), 20u) << "the layouts' buttons were not found";
  std::string script = monkeyScript(seed, frames, spots);
  std::ofstream(dir / "monkey.txt") << script;

  MonkeyRun first =
      play(dir / "monkey.txt", dir / "data", dir / "d1.json", dir / "err1.txt", frames);
  ASSERT_FALSE(first.result.timedOut) << "hung: not done after " << first.result.seconds << " s";
  ASSERT_EQ(first.result.signal, 0) << "crashed";
  EXPECT_EQ(first.result.exitStatus, 0) << readText(dir / "err1.txt").substr(0, 4000);
  for (const std::string& line : sanitizerReports(readLines(dir / "err1.txt")))
    ADD_FAILURE() << line;
  EXPECT_TRUE(first.damaged.empty()) << first.damaged.front();
  EXPECT_GT(first.saveLooks, 0);
  std::string why;
  EXPECT_TRUE(loadSave(dir / "data" / "settings.txt", why)) << why;
  ASSERT_TRUE(first.dump.is_object());
  EXPECT_EQ(first.dump["frame"], frames) << "not every frame ran";
  std::set<std::string> seen = screensEntered(dir / "err1.txt");
  std::string list;
  for (const std::string& s : seen) list += s + " ";
  std::cout << "monkey: " << frames << " frames in " << first.result.seconds << " s, "
            << first.saveLooks << " looks at the save, screens entered: " << list << "\n";
  // Past the main menu at least: the map and a battle.
  EXPECT_TRUE(seen.count("Map")) << list;
  EXPECT_TRUE(seen.count("Game")) << list;

  MonkeyRun second =
      play(dir / "monkey.txt", dir / "data", dir / "d2.json", dir / "err2.txt", frames);
  ASSERT_TRUE(second.result.exited());
  EXPECT_EQ(second.result.exitStatus, 0);
  EXPECT_EQ(first.dump["scene"], second.dump["scene"]);
  EXPECT_EQ(first.dump["settings"], second.dump["settings"]);
  EXPECT_EQ(first.dump, second.dump) << "the same script reached another state";
}

}  // namespace
