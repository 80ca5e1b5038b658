// A writer killed at any moment must leave a file that holds one complete write: a child
// process saves a known sequence of values and is SIGKILLed part-way, over and over.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <random>

#include "engine/core/Log.h"
#include "engine/store/SettingsFormat.h"
#include "engine/store/SettingsStore.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace mb {
namespace {

using settings::Values;
using Clock = std::chrono::steady_clock;

constexpr int kWrites = 1000;
constexpr int kPadKeys = 60;  // about as many keys as the game keeps, so the file has body

// Write w (1-based) changes one key of round r = (w + 2) / 3: "n" = r, then "f" = r / 3, then
// "odd" = r is odd. After k writes the file must hold exactly the values of writes 1..k.
std::pair<std::string, SettingsStore::Value> nthWrite(int w) {
  int round = (w + 2) / 3;
  switch (w % 3) {
    case 1:
      return {"n", round};
    case 2:
      return {"f", static_cast<float>(round) / 3.0f};
    default:
      return {"odd", round % 2 == 1};
  }
}

Values initialValues() {
  Values values;
  for (int i = 0; i < kPadKeys; ++i) values["isTollgateLock" + std::to_string(i + 2)] = i % 2 == 0;
  return values;
}

Values valuesAfter(int writes) {
  Values values = initialValues();
  for (int w = 1; w <= writes; ++w) {
    auto [key, value] = nthWrite(w);
    values[key] = value;
  }
  return values;
}

// Counts writes that have returned; shared with the child through an anonymous mapping.
struct Progress {
  std::atomic<int> completed{0};
};
static_assert(std::atomic<int>::is_always_lock_free);

struct SharedProgress {
  SharedProgress() {
    void* p = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                     -1, 0);
    if (p != MAP_FAILED) progress = new (p) Progress;
  }
  ~SharedProgress() {
    if (progress) ::munmap(progress, sizeof(Progress));
  }
  SharedProgress(const SharedProgress&) = delete;
  SharedProgress& operator=(const SharedProgress&) = delete;
  Progress* progress = nullptr;
};

[[noreturn]] void runWriter(const std::string& path, Progress* progress) {
  SettingsStore store;
  if (!store.open(path)) ::_exit(10);
  for (int w = 1; w <= kWrites; ++w) {
    const auto [key, value] = nthWrite(w);
    const std::string& name = key;  // a lambda may not capture a structured binding in C++20
    bool ok = std::visit(
        [&](auto v) {
          using T = decltype(v);
          if constexpr (std::is_same_v<T, int>)
            return store.setInt(name, v);
          else if constexpr (std::is_same_v<T, float>)
            return store.setFloat(name, v);
          else
            return store.setBool(name, v);
        },
        value);
    if (!ok) ::_exit(11);
    progress->completed.store(w, std::memory_order_release);
  }
  // Wait for the kill, so that every round ends the same way.
  for (;;) ::pause();
}

struct CrashPlan {
  const char* name;
  const char* parent;  // where the temporary folder goes
  int rounds;
  int latestKill;  // the kill comes after a seeded number of writes in 1..latestKill
};

void PrintTo(const CrashPlan& plan, std::ostream* os) { *os << plan.name; }

class SettingsCrashTest : public ::testing::TestWithParam<CrashPlan> {};

TEST_P(SettingsCrashTest, AKilledWriterAlwaysLeavesOneCompleteWrite) {
  const CrashPlan plan = GetParam();
  if (::access(plan.parent, W_OK) != 0) GTEST_SKIP() << plan.parent << " is not writable here";
  testing::TempFolder folder(plan.parent);
  const std::string path = folder.file("settings.txt");

  SharedProgress mapping;
  ASSERT_NE(mapping.progress, nullptr);
  Progress* progress = mapping.progress;

  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> killAfter(1, plan.latestKill);
  std::uniform_int_distribution<int> extraMicros(0, 150);
  int killedMidway = 0;
  int inFlightLanded = 0;  // rounds where the write being made when the kill came was in the file
  const auto started = Clock::now();

  for (int round = 0; round < plan.rounds; ++round) {
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".tmp");
    testing::writeFile(path, settings::formatValues(initialValues()));
    progress->completed.store(0);
    const int target = killAfter(rng);
    const auto extra = std::chrono::microseconds(extraMicros(rng));

    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) runWriter(path, progress);

    // Let the child reach its seeded write, then a little further into the next one.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (progress->completed.load(std::memory_order_acquire) < target) {
      if (::waitpid(pid, &status, WNOHANG) == pid)
        FAIL() << "writer stopped on its own with status " << status << " in round " << round;
      if (Clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "writer made no progress in round " << round;
      }
      ::sched_yield();
    }
    for (auto until = Clock::now() + extra; Clock::now() < until;) {
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // Every write that returned is in the file; the one in flight may or may not be.
    const int done = progress->completed.load(std::memory_order_acquire);
    if (done < kWrites) ++killedMidway;
    settings::Parsed parsed = settings::parseValues(testing::readFile(path));
    ASSERT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error;
    const bool isDone = parsed.values == valuesAfter(done);
    const bool isNext = done < kWrites && parsed.values == valuesAfter(done + 1);
    if (!isDone && isNext) ++inFlightLanded;
    ASSERT_TRUE(isDone || isNext) << "round " << round << ": file matches neither write " << done
                                  << " nor write " << done + 1;

    // And the store takes the file as it is.
    LogCapture log;
    SettingsStore reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(reopened.values(), parsed.values);
    EXPECT_FALSE(testing::exists(path + ".damaged"));
  }

  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::printf(
      "%d kills in %s: %d during the writes, %d with the write in progress in place, %.2f s\n",
      plan.rounds, plan.parent, killedMidway, inFlightLanded, seconds);
  // The kill is meant to land among the writes, not after the last one; on a busy machine the
  // child may run ahead of the parent's reaction now and then.
  EXPECT_GE(killedMidway, plan.rounds / 2);
}

// Each write costs about 40 us on tmpfs and 0.7 ms on the ext4 disk where this was measured (most
// of it the two fsyncs), so the long run goes to /dev/shm and a short one checks the real disk.
INSTANTIATE_TEST_SUITE_P(Folders, SettingsCrashTest,
                         ::testing::Values(CrashPlan{"Tmpfs", "/dev/shm", 50, kWrites - 100},
                                           CrashPlan{"Disk", "/tmp", 5, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mb
