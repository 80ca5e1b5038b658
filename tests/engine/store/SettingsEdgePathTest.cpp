// The paths where the save could lose progress: a damaged file that cannot be set aside, a
// file this user may not read, a full disk, and two processes on one folder. Real files, a
// real ordinary user, a real small tmpfs and real processes.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/store/SettingsFormat.h"
#include "engine/store/SettingsStore.h"
#include "tests/engine/store/StoreTestSupport.h"
#include "tests/support/AsOtherUser.h"

namespace mb {
namespace {

using testing::exists;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

const std::string kGarbage = "moonblade-settings 1\nint heroSoul 4000\nthis line is damaged\n";
const std::string kSound = "moonblade-settings 1\nint heroSoul 4000\nend\n";

class SettingsEdgePathTest : public ::testing::Test {
 protected:
  void SetUp() override { LogBook::shared().setEcho(false); }
  TempFolder folder;
  std::string path = folder.file("settings.txt");
  SettingsStore store;
};

TEST_F(SettingsEdgePathTest, ADamagedFileWithNoNameLeftToSetItAsideIsNeverOverwritten) {
  writeFile(path, kGarbage);
  // Every name the store would rename it to is taken.
  writeFile(path + ".damaged", "older");
  for (int n = 1; n < 1000; ++n) writeFile(path + ".damaged." + std::to_string(n), "older");
  LogCapture log;
  EXPECT_FALSE(store.open(path));
  EXPECT_EQ(readFile(path), kGarbage);
  EXPECT_FALSE(store.savingProblem().empty());
  EXPECT_EQ(log.count("progress will not be saved"), 1u);
  // The run goes on from the defaults, in memory: no write ever reaches the damaged file.
  EXPECT_FALSE(store.setInt("heroSoul", 10));
  EXPECT_EQ(store.getInt("heroSoul"), 10);
  {
    SettingsStore::Batch batch(store);
    store.setInt("heroHp", 300);
  }
  EXPECT_EQ(readFile(path), kGarbage);
  EXPECT_FALSE(exists(path + ".tmp"));
  // The player is told once.
  EXPECT_NE(store.takeNotice().find("not being saved"), std::string::npos);
  EXPECT_EQ(store.takeNotice(), "");
}

TEST_F(SettingsEdgePathTest, ASaveThisUserMayNotReadIsReportedAndLeftAlone) {
  writeFile(path, kSound);
  ::chmod(path.c_str(), 0600);
  // The folder is the player's: an ordinary user could rename and replace the file here.
  ::chmod(folder.path().c_str(), 0777);
  const int status = mbtest::runAsOtherUser([&] {
    LogCapture log;
    SettingsStore other;
    if (other.open(path)) return 1;
    if (log.count("cannot be read (Permission denied)") != 1) return 2;
    if (other.setInt("heroSoul", 1)) return 3;
    if (other.takeNotice().find("cannot be read") == std::string::npos) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(path), kSound);
  EXPECT_FALSE(exists(path + ".damaged"));
  EXPECT_FALSE(exists(path + ".tmp"));
}

TEST_F(SettingsEdgePathTest, AFileSetAsideKeepsTheOwnerAndModeOfTheOriginal) {
  writeFile(path, kGarbage);
  ASSERT_EQ(::chown(path.c_str(), mbtest::kOtherUser, mbtest::kOtherGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(store.open(path));
  struct stat st {};
  ASSERT_EQ(::stat((path + ".damaged").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, mbtest::kOtherUser);
  EXPECT_EQ(st.st_gid, mbtest::kOtherGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(readFile(path + ".damaged"), kGarbage);
}

// A child in a mount namespace of its own with a 64 KiB tmpfs: the disk fills for real.
TEST_F(SettingsEdgePathTest, AFullDiskKeepsTheLastSaveAndTellsThePlayerOnce) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    const std::string disk = folder.file("disk");
    std::filesystem::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(77);
    const std::string save = disk + "/settings.txt";
    SettingsStore full;
    if (!full.open(save) || !full.setInt("heroSoul", 500)) ::_exit(1);
    // Fill every byte that is left.
    {
      std::ofstream filler(disk + "/filler", std::ios::binary);
      std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    LogCapture log;
    if (full.setInt("heroSoul", 600)) ::_exit(2);
    if (full.setInt("heroSoul", 700)) ::_exit(3);
    if (log.count("could not save") != 2) ::_exit(4);
    if (full.takeNotice().find("No space left on device") == std::string::npos) ::_exit(5);
    if (!full.takeNotice().empty()) ::_exit(6);
    settings::Parsed onDisk = settings::parseValues(readFile(save));
    if (!onDisk.ok() || std::get<int>(onDisk.values.at("heroSoul")) != 500) ::_exit(7);
    if (exists(save + ".tmp")) ::_exit(8);
    // Room again: the next write lands.
    std::filesystem::remove(disk + "/filler");
    if (!full.setInt("heroSoul", 800)) ::_exit(9);
    onDisk = settings::parseValues(readFile(save));
    if (!onDisk.ok() || std::get<int>(onDisk.values.at("heroSoul")) != 800) ::_exit(10);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SettingsEdgePathTest, ASecondProcessOnTheSameSaveIsKeptFromWritingIt) {
  ASSERT_TRUE(store.open(path));
  ASSERT_TRUE(store.setInt("heroSoul", 1234));
  const std::string before = readFile(path);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore second;
    if (second.open(path)) ::_exit(1);
    if (!second.lockedElsewhere()) ::_exit(2);
    if (second.setInt("heroSoul", 1)) ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFile(path), before);
  // Once the first lets go, another process may take the save.
  store.close();
  child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsStore second;
    ::_exit(second.open(path) && second.getInt("heroSoul") == 1234 && second.setInt("heroSoul", 5)
                ? 0
                : 1);
  }
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace mb
