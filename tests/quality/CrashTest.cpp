// Crash safety of progress: the program, driven by the bot through purchases and wins, is
// killed with SIGKILL at random moments (seeded), many times; after each kill the settings
// file must load as the game would load it and hold a state the run passes through: every
// save group whole and the soul account balanced (see SaveLedger), never a damaged file.
//
// MB_KILL_RUNS sets the number of kills (100 by default).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/quality/ChildRun.h"
#include "tests/quality/SaveFile.h"
#include "tests/quality/SaveLedger.h"

using namespace quality;
using namespace std::chrono_literals;

namespace {

// Enough soul for thirteen attributes, three combo steps and a skill level before the first
// battle, then the first tollgate won.
constexpr int kStartingSoul = 6000;
constexpr const char* kGoal = "1";

std::vector<std::string> runArgs(const std::filesystem::path& data,
                                 const std::filesystem::path& report) {
  std::vector<std::string> a = {"--headless", "--seed",     "1",
                                "--clock",    "1700000000", "--autoplay-until",
                                kGoal,        "--data-dir", data.string()};
  if (!report.empty()) {
    a.push_back("--report");
    a.push_back(report.string());
  }
  return a;
}

void prepareSave(const std::filesystem::path& data) {
  std::filesystem::remove_all(data);
  writeSave(data / "settings.txt", {{"heroSoul", kStartingSoul}});
}

std::vector<BankedBattle> readBattles(const std::filesystem::path& csv) {
  std::vector<BankedBattle> out;
  std::vector<std::string> lines = readLines(csv);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::stringstream s(lines[i]);
    std::vector<std::string> f;
    for (std::string field; std::getline(s, field, ',');) f.push_back(field);
    if (f.size() >= 4) out.push_back({std::stoi(f[0]), f[1] == "won", std::stoi(f[3])});
  }
  return out;
}

TEST(CrashSafetyTest, KilledAtRandomWhileBuyingAndWinningTheSaveIsAlwaysWhole) {
  TempDir dir;
  const std::filesystem::path data = dir / "data";

  // The run to its end, for its length and the souls each battle banks.
  prepareSave(data);
  ChildResult reference = runProgram(runArgs(data, dir / "ref.csv"), dir / "ref.txt", 120s);
  ASSERT_TRUE(reference.exited());
  ASSERT_EQ(reference.exitStatus, 0) << readText(dir / "ref.txt").substr(0, 4000);
  std::vector<BankedBattle> battles = readBattles(dir / "ref.csv");
  ASSERT_FALSE(battles.empty());
  SaveLedger ledger(kStartingSoul, battles);
  std::string why;
  std::optional<SaveFile> end = loadSave(data / "settings.txt", why);
  ASSERT_TRUE(end) << why;
  ASSERT_EQ(ledger.check(*end), "") << "the finished run itself";
  ASSERT_GT(SaveLedger::spent(*end), 0) << "the run bought nothing: nothing to interrupt";

  const long kills = fromEnvironment("MB_KILL_RUNS", 100);
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> when(0.0, reference.seconds);
  std::set<std::string> states;
  int finished = 0;
  // Two children at a time (CI has two cores), each in a data folder of its own.
  constexpr int kParallel = 2;
  for (long first = 0; first < kills; first += kParallel) {
    struct Slot {
      std::filesystem::path data;
      double delay;
      std::unique_ptr<Child> child;
      ChildResult result;
    };
    std::vector<Slot> slots;
    for (long i = first; i < std::min(kills, first + kParallel); ++i) {
      Slot slot{dir / ("data" + std::to_string(i - first)), when(rng), nullptr, {}};
      prepareSave(slot.data);
      slot.child = std::make_unique<Child>(runArgs(slot.data, {}),
                                           dir / ("kill" + std::to_string(i - first) + ".txt"));
      slots.push_back(std::move(slot));
    }
    for (bool waiting = true; waiting;) {
      waiting = false;
      for (Slot& slot : slots) {
        if (!slot.child) continue;
        if (slot.child->running() && slot.child->elapsed() < slot.delay) {
          waiting = true;
          continue;
        }
        slot.result = slot.child->kill();
        slot.child.reset();
      }
      if (waiting) std::this_thread::sleep_for(200us);
    }
    for (size_t j = 0; j < slots.size(); ++j) {
      const Slot& slot = slots[j];
      const long i = first + static_cast<long>(j);
      if (slot.result.signal != SIGKILL) ++finished;  // it ended before the kill came
      std::optional<SaveFile> save = loadSave(slot.data / "settings.txt", why);
      ASSERT_TRUE(save) << "kill " << i << " after " << slot.delay << " s: " << why;
      std::string fault = ledger.check(*save);
      EXPECT_EQ(fault, "") << "kill " << i << " after " << slot.delay
                           << " s left a mixed save: " << SaveLedger::describe(*save);
      states.insert(SaveLedger::describe(*save));
    }
  }
  std::cout << "crash: " << kills << " kills over a run of " << reference.seconds << " s, "
            << states.size() << " distinct saves, " << finished
            << " runs ended before their kill\n";
  // The kills must have landed all over the run, not all before or after it. Each purchase
  // and each win is one write, so the run passes through only a dozen or so saves; seeing at
  // least five of them shows the kills spread over it.
  EXPECT_GE(states.size(), std::min<size_t>(5, static_cast<size_t>(kills) / 4));
}

}  // namespace
