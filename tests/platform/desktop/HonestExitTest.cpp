// No success that isn't: the real program's exit status when a recording, a dump or the
// content cannot be what was asked for, when option values carry stray bytes, and when a
// second copy of the game starts on a save already in use.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Program.h"

namespace fs = std::filesystem;
using namespace mb;

namespace {

const std::string kExe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
const std::string kContent = std::string(MB_BINARY_DIR) + "/content";

class HonestExitTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/mb-honest-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs the real program; its standard error is kept in `err`.
  int runReal(const std::string& args, std::string& err) {
    const std::string errPath = (dir / "err.txt").string();
    std::string cmd = kExe + " --headless --data-dir " + (dir / "data").string() + " " + args +
                      " >/dev/null 2>" + errPath;
    int rc = std::system(cmd.c_str());
    std::ifstream in(errPath);
    err.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

TEST_F(HonestExitTest, AContentFolderThatIsMissingOrHoldsNoGameIsAnError) {
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "folderManifest" / "manifest.json");
  std::ofstream(dir / "file") << "not a folder";
  const struct {
    std::string folder;
    const char* says;
  } cases[] = {
      {(dir / "nowhere").string(), "does not exist"},
      {(dir / "file").string(), "does not exist"},
      {(dir / "empty").string(), "holds no game content"},
      {(dir / "folderManifest").string(), "holds no game content"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(runReal("--frames 5 --content " + c.folder, err), 1) << c.folder;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.folder << ": " << err;
  }
  std::string err;
  EXPECT_EQ(runReal("--frames 5 --content " + kContent, err), 0) << err;
}

TEST_F(HonestExitTest, AScriptsDumpThatCannotBeWrittenFailsTheRun) {
  const std::string script = (dir / "s.txt").string();
  std::ofstream(script) << "at 3 dump " << (dir / "no" / "such" / "folder.json").string()
                        << "\nat 6 quit\n";
  std::string err;
  EXPECT_EQ(runReal("--script " + script, err), 1);
  EXPECT_NE(err.find("could not be written"), std::string::npos) << err;
  // The same dump into a folder that exists is a success.
  std::ofstream(script) << "at 3 dump " << (dir / "ok.json").string() << "\nat 6 quit\n";
  EXPECT_EQ(runReal("--script " + script, err), 0) << err;
  EXPECT_TRUE(fs::exists(dir / "ok.json"));
}

TEST_F(HonestExitTest, ARecordingThatCannotBeWrittenWholeFailsTheRun) {
  std::string err;
  // The device that is always full.
  EXPECT_EQ(runReal("--frames 5 --record /dev/full", err), 1);
  EXPECT_NE(err.find("incomplete"), std::string::npos) << err;
  // Nowhere to make the file at all.
  EXPECT_EQ(runReal("--frames 5 --record " + (dir / "no" / "rec.txt").string(), err), 1);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  const std::string good = (dir / "rec.txt").string();
  EXPECT_EQ(runReal("--frames 5 --record " + good, err), 0) << err;
  std::ifstream in(good);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("at 5 quit"), std::string::npos) << text;
}

TEST_F(HonestExitTest, ARecordingCutShortByAFullDiskFailsTheRun) {
  // A child in its own mount namespace with a tmpfs of two pages, one of them taken: room for
  // the recording's first lines, not for the rest.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    const std::string disk = (dir / "disk").string();
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0) ::_exit(77);
    {
      std::ofstream filler(disk + "/filler", std::ios::binary);
      filler << std::string(4096, 'x');
    }
    // Touches every frame make a recording far larger than the room left.
    std::ofstream script(dir / "touches.txt");
    for (int f = 1; f < 400; ++f)
      script << "at " << f << " touch 1 begin 100 100\nat " << f << " touch 1 end 100 100\n";
    script << "at 400 quit\n";
    script.close();
    std::string cmd = kExe + " --headless --data-dir " + (dir / "data").string() + " --script " +
                      (dir / "touches.txt").string() + " --record " + disk +
                      "/rec.txt >/dev/null 2>" + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    ::_exit(WIFEXITED(rc) ? WEXITSTATUS(rc) : 99);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(dir / "err.txt");
  std::string err((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  EXPECT_NE(err.find("the recording " + (dir / "disk").string() + "/rec.txt is incomplete"),
            std::string::npos)
      << err;
}

TEST_F(HonestExitTest, OptionValuesWithStrayBytesAreMalformed) {
  const char* bad[] = {" 60", "60 ", "60x", "+60", "6 0", "0x10", "", "-", "60\t"};
  for (const char* value : bad) {
    for (const char* option : {"--frames", "--seed", "--clock", "--tollgate"}) {
      const char* argv[] = {"moonblade", option, value};
      EXPECT_FALSE(desktop::parseOptions(3, argv).error.empty()) << option << " '" << value << "'";
    }
  }
  const char* good[] = {"moonblade", "--seed", "-7", "--frames", "60"};
  EXPECT_TRUE(desktop::parseOptions(5, good).error.empty());
}

TEST_F(HonestExitTest, ASecondCopyOnTheSameDataFolderRefusesToStart) {
  // The first copy plays in the background until it is stopped.
  const std::string data = (dir / "data").string();
  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    ::execl(kExe.c_str(), kExe.c_str(), "--headless", "--frames", "100000000", "--data-dir",
            data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // It holds the save once the lock file is there and its settings file is written.
  for (int i = 0; i < 200 && !fs::exists(dir / "data" / "settings.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_TRUE(fs::exists(dir / "data" / "settings.txt"));
  std::string err;
  EXPECT_EQ(runReal("--frames 5", err), 1);
  EXPECT_NE(err.find("another copy of the game is running"), std::string::npos) << err;
  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  // Killed, the first copy let go of the save: the next one starts.
  EXPECT_EQ(runReal("--frames 5", err), 0) << err;
}

}  // namespace
