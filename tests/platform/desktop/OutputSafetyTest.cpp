// The real program's outputs against what their paths really name: device nodes and pipes
// made here, folders, sockets, the save under other names, a full disk, a lock file that is
// not a file; and the program's honesty about its command line, its scripts and the signals
// that stop it. Every case runs the real binary as a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/desktop/Options.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kExe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
const std::string kContent = std::string(MB_BINARY_DIR) + "/content";

// A file that is missing or cannot be opened gives an empty string, so a lost message shows up as
// a failed find in the caller. On a pipe the open waits for a writer and the read goes on until
// the writers have closed, which the pipe test needs.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool isCharDevice(const fs::path& path) {
  // lstat looks at the name itself, so a link to a device standing in the node's place does not
  // pass.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Gives each test a temporary folder of its own for the save, the settings folder and the error
// text. SetUp only names the data folder: a test that puts a save or a lock there must create it
// first. The tests expect exit code 0 for a good run, 1 for a run that could not start or could
// not write, and 2 for a refused command line or script.
class OutputSafetyTest : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path data;
  void SetUp() override {
    dir = mbtest::makeTempFolder("mb-outputs");
    data = dir / "data";
  }
  void TearDown() override {
    // The disk has to be unmounted before the folder is removed, since a mount point cannot be
    // deleted. MNT_DETACH takes it out of the tree even while something still holds a file on it.
    if (mounted) ::umount2((dir / "disk").c_str(), MNT_DETACH);
    fs::remove_all(dir);
  }
  // Runs the real program headless on this test's data folder; standard error into `err`.
  int run(const std::string& args, std::string& err, const std::string& prefix = "") {
    const fs::path errPath = dir / "err.txt";
    // The prefix stands before env, so a wrapper such as xvfb-run or setpriv starts env, which
    // sets the two variables and then starts the program. The parts are joined without quotes and
    // split by the shell, so paths must hold no spaces. Each call overwrites err.txt, so `err`
    // holds the last run only.
    const std::string cmd =
        prefix + " env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + (dir / "config").string() + " " +
        kExe + " --content " + kContent + " --data-dir " + data.string() + " " + args +
        " >/dev/null 2>" + errPath.string();
    const int rc = std::system(cmd.c_str());
    err = slurp(errPath);
    // A status that is not a normal exit becomes -1, a value that no test expects, so a crash
    // cannot pass for a refusal.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // A character device made here: `minor` 3 is the null device, 7 the full one.
  bool makeDevice(const fs::path& path, unsigned minor) {
    // Making a character device needs privilege; the false result lets the caller skip its test
    // instead of failing it.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }
  bool mounted = false;
};

// The null device takes every write, so the runs succeed either way. What tells is the name
// afterwards: an output written to a temporary file and renamed over the target would leave a
// regular file there.
TEST_F(OutputSafetyTest, AnOutputOnADeviceOrPipeWritesIntoItAndNeverReplacesIt) {
  const fs::path null = dir / "null";
  if (!makeDevice(null, 3)) GTEST_SKIP() << "cannot make a device node here (not root?)";
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A reader on the pipe, so the program's open finds one.
  std::thread reader([&fifo] { (void)slurp(fifo); });
  const struct {
    const char* what;
    std::string args;
  } cases[] = {
      {"--dump", "--headless --frames 3 --dump " + null.string()},
      {"--record", "--headless --frames 3 --record " + null.string()},
      {"--report", "--headless --autoplay --frames 3 --report " + null.string()},
      {"a script's dump", "--headless --script " + (dir / "dump.txt").string()},
  };
  // This dump is asked for by the script at frame 2 and not by a switch, so the script's own way
  // to an output is covered too.
  std::ofstream(dir / "dump.txt") << "at 2 dump " << null.string() << "\nat 3 quit\n";
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.args, err), 0) << c.what << ": " << err;
    EXPECT_TRUE(isCharDevice(null)) << c.what << " replaced the device node";
  }
  std::string err;
  EXPECT_EQ(run("--headless --frames 3 --dump " + fifo.string(), err), 0) << err;
  // Should the program never have opened the pipe, this lets the reader go.
  if (int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); w >= 0) ::close(w);
  // By now the reader has either read up to the end of the program's output or been released by
  // the open and close above. Without one of the two it would still wait in its own open, and the
  // join would hang.
  reader.join();
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
}

TEST_F(OutputSafetyTest, AnOutputThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  // As /dev/stdout does: a link to the program's own standard output, here sent to a file.
  const fs::path stdoutLink = dir / "stdout";
  // /proc/self is resolved by the process that opens it, so the link leads to the program's
  // standard output and not to the test's.
  fs::create_symlink("/proc/self/fd/1", stdoutLink);
  // run() sends standard output to /dev/null, so this case builds its own command to catch it in
  // out.json.
  const std::string cmd = "SDL_AUDIODRIVER=dummy " + kExe + " --content " + kContent +
                          " --data-dir " + data.string() + " --headless --frames 3 --dump " +
                          stdoutLink.string() + " >" + (dir / "out.json").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(fs::is_symlink(stdoutLink)) << "the link was replaced by a file";
  EXPECT_NE(slurp(dir / "out.json").find("\"frame\": 3"), std::string::npos);
  // A plain link to a file of the player's: the file gets the dump, the link stays.
  std::ofstream(dir / "old.json") << "old";
  fs::create_symlink(dir / "old.json", dir / "link.json");
  std::string err;
  EXPECT_EQ(run("--headless --frames 3 --dump " + (dir / "link.json").string(), err), 0) << err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_NE(slurp(dir / "old.json").find("\"frame\": 3"), std::string::npos);
}

TEST_F(OutputSafetyTest, AnOutputOnAFolderOrSocketIsRefusedBeforeTheRun) {
  fs::create_directories(dir / "folder");
  const fs::path socketPath = dir / "socket";
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
  // bind makes the socket's name in the folder. Nothing has to listen, since only the kind of file
  // at the path matters here.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  for (const fs::path& target : {dir / "folder", socketPath}) {
    for (const std::string sw : {"--dump", "--record", "--screenshot"}) {
      std::string err;
      EXPECT_EQ(run("--headless --frames 3 " + sw + " " + target.string(), err), 2)
          << sw << " " << target;
      EXPECT_NE(err.find("not a file; nothing was written"), std::string::npos) << err;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_socket(socketPath));
  ::close(sock);
}

// Six names for the save or its companions are tried with three switches, 18 runs in all, and the
// save must hold the same bytes after each of them.
TEST_F(OutputSafetyTest, AnOutputNamingTheSaveIsRefusedBeforeTheSaveIsOpened) {
  fs::create_directories(data);
  const std::string save = "moonblade-settings 1\nint heroSoul 777\nend\n";
  std::ofstream(data / "settings.txt") << save;
  fs::create_symlink(data / "settings.txt", dir / "link");
  // A hard link has an unrelated path and is no link to follow, so comparing resolved paths cannot
  // find it; only the identity of the file itself does.
  fs::create_hard_link(data / "settings.txt", dir / "hard");
  // The test makes neither the .lock nor the .damaged.3 file, so those two have to be refused by
  // their names alone.
  const std::string names[] = {
      (data / "settings.txt").string(),
      (data / ".." / "data" / "settings.txt").string(),
      (data / "settings.txt.lock").string(),
      (data / "settings.txt.damaged.3").string(),
      (dir / "link").string(),
      (dir / "hard").string(),
  };
  for (const std::string& name : names) {
    for (const std::string sw : {"--record", "--dump", "--screenshot"}) {
      std::string err;
      EXPECT_EQ(run("--headless --frames 3 " + sw + " " + name, err), 2) << sw << " " << name;
      EXPECT_NE(err.find("would write over the save"), std::string::npos) << err;
      EXPECT_EQ(slurp(data / "settings.txt"), save) << sw << " " << name;
    }
  }
}

// The full device can be opened, but each write to it fails for lack of space. The error therefore
// comes only once the data is written out, after the run has started, and the exit code is 1 and
// not 2.
TEST_F(OutputSafetyTest, AnOutputThatCannotBeWrittenWholeFailsTheRun) {
  const fs::path full = dir / "full";
  if (!makeDevice(full, 7)) GTEST_SKIP() << "cannot make a device node here (not root?)";
  const struct {
    const char* what;
    std::string args;
    const char* says;
  } cases[] = {
      {"--dump", "--headless --frames 3 --dump " + full.string(), "No space left on device"},
      {"--record", "--headless --frames 3 --record " + full.string(), "No space left on device"},
      {"--report", "--headless --autoplay --frames 3 --report " + full.string(),
       "No space left on device"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(run(c.args, err), 1) << c.what << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
  }
}

TEST_F(OutputSafetyTest, AFullDiskFailsAnOutputAndLeavesNoTemporaryFile) {
  fs::create_directories(dir / "disk");
  if (::mount("tmpfs", (dir / "disk").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (needs root): " << std::strerror(errno);
  // Set only after the mount has succeeded, so TearDown unmounts nothing that was never mounted.
  mounted = true;
  {
    std::ofstream filler(dir / "disk" / "filler", std::ios::binary);
    // At most 16 blocks of 4096 bytes fit into 64 KiB. The flush after each block hands it to the
    // kernel at once, so a full disk sets the stream's error state and the next write ends the
    // loop.
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  std::string err;
  EXPECT_EQ(run("--headless --frames 3 --dump " + (dir / "disk" / "state.json").string(), err), 1)
      << err;
  EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
  // The one entry left is the filler; a temporary file or a partly written state.json would make
  // it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "disk"), fs::directory_iterator()), 1);
}

// Starts a copy of the game that keeps running until it is stopped.
pid_t startLongRun(const fs::path& data, const fs::path& errPath) {
  // The child becomes the program itself through execl, with no shell between, so the returned pid
  // is the one that SIGTERM must reach. The caller has to end and reap it with stopWithTerm.
  pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen(errPath.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::execl(kExe.c_str(), kExe.c_str(), "--headless", "--frames", "100000000000", "--content",
            kContent.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits until the copy has opened its save (its first write makes settings.txt).
bool waitForSave(const fs::path& data) {
  // 200 tries of 25 ms give the copy about five seconds.
  for (int i = 0; i < 200; ++i) {
    if (fs::exists(data / "settings.txt")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

int stopWithTerm(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program that catches the signal and exits gives its own code, such as 128 + 15 = 143. One
  // killed by the signal gives 1000 + 15 = 1015, so the two cannot be confused.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST_F(OutputSafetyTest, ASecondCopyIsKeptOutWhateverStandsAtTheLockFilesName) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> before;  // before the first copy starts
    std::function<void(const fs::path&)> during;  // while it runs
  } cases[] = {
      {"a folder", [](const fs::path& d) { fs::create_directories(d / "settings.txt.lock"); },
       nullptr},
      {"a dangling link",
       [](const fs::path& d) {
         fs::create_directories(d);
         fs::create_symlink(d / "nowhere", d / "settings.txt.lock");
       },
       nullptr},
      {"removed while the first runs", nullptr,
       [](const fs::path& d) { fs::remove(d / "settings.txt.lock"); }},
  };
  for (const auto& c : cases) {
    // Without a fresh folder, waitForSave would find the settings.txt of the case before and
    // return before this first copy has opened its save.
    fs::remove_all(data);
    fs::create_directories(data);
    if (c.before) c.before(data);
    pid_t first = startLongRun(data, dir / "first.txt");
    ASSERT_TRUE(waitForSave(data)) << c.what << ": " << slurp(dir / "first.txt");
    // In the last case the lock's name is gone while the first copy runs. A lock resting only on
    // the file at that name would let the second copy make a new one and start.
    if (c.during) c.during(data);
    std::string err;
    EXPECT_EQ(run("--headless --frames 3", err), 1) << c.what << ": " << err;
    EXPECT_NE(err.find("another copy of the game is running"), std::string::npos)
        << c.what << ": " << err;
    // The first copy was not disturbed, and a signal ends it as a shell would report it.
    EXPECT_EQ(stopWithTerm(first), 128 + SIGTERM) << c.what;
    EXPECT_NE(slurp(dir / "first.txt").find("stopped by SIGTERM"), std::string::npos)
        << slurp(dir / "first.txt");
  }
}

TEST_F(OutputSafetyTest, ASaveFolderThatCannotBeLockedStopsTheStart) {
  // Root opens any folder: the program runs as another user, for whom the save's folder can
  // be written into but not opened.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directories(data);
  // Write and search permission let the other user create files here, but opening the folder
  // itself needs read permission, which is left out.
  fs::permissions(data, fs::perms::owner_all | fs::perms::others_write | fs::perms::others_exec);
  std::string err;
  const int rc =
      run("--headless --frames 3", err, "setpriv --reuid=65534 --regid=65534 --clear-groups");
  // A message that names setpriv means the game was never started, so the exit code says nothing
  // about it.
  if (err.find("setpriv:") != std::string::npos) GTEST_SKIP() << "setpriv cannot run: " << err;
  EXPECT_EQ(rc, 1) << err;
  EXPECT_NE(err.find("cannot lock the save"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(data / "settings.txt")) << "the unlocked copy wrote the save";
}

TEST(OptionsValueTest, ASwitchWithoutAValueRefusesOne) {
  // "--story=" has an empty value and is refused as well: the equals sign decides, not the text
  // after it.
  for (const char* arg : {"--fullscreen=off", "--mute=no", "--headless=1", "--verbose=0",
                          "--story=", "--autoplay=false", "--help=me", "--version=2"}) {
    const char* argv[] = {"moonblade", arg};
    mb::desktop::ParsedOptions parsed = mb::desktop::parseOptions(2, argv);
    EXPECT_NE(parsed.error.find("takes no value"), std::string::npos)
        << arg << ": " << parsed.error;
  }
  const char* argv[] = {"moonblade", "--mute", "--window-scale=2"};
  mb::desktop::ParsedOptions parsed = mb::desktop::parseOptions(3, argv);
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_TRUE(parsed.options.mute);
  EXPECT_EQ(parsed.options.windowScale, 2);
}

TEST_F(OutputSafetyTest, ASwitchGivenAValueAndAScriptNumberWithANulAreRefused) {
  std::string err;
  EXPECT_EQ(run("--headless --frames 3 --mute=no", err), 2);
  EXPECT_NE(err.find("--mute takes no value"), std::string::npos) << err;
  // Each script holds a NUL inside a number; sizeof keeps the bytes after it.
  static const char frame[] =
      "at 1 key press 6\nat 4\0"
      "99 quit\n";
  // The literal is split after \0 because an octal escape takes in the digits that follow: \01
  // would be a single byte of value 1, not a NUL and then the character 1.
  static const char key[] =
      "at 1 key press 6\0"
      "1\nat 4 quit\n";
  static const char position[] =
      "at 1 key press 6\nat 2 touch 0 begin 10\0"
      "5 20\n";
  // The "- 1" drops the NUL that ends the literal and keeps the one inside. The messages show that
  // inner byte as \x00, so 4, NUL, 99 reads 4\x0099.
  const struct {
    const char* what;
    std::string text;
    const char* says;
  } scripts[] = {
      {"a frame", std::string(frame, sizeof frame - 1), "line 2: bad frame number '4\\x0099'"},
      {"a key code", std::string(key, sizeof key - 1), "line 1: bad key code '6\\x001'"},
      {"a coordinate", std::string(position, sizeof position - 1), "line 2: bad touch position"},
  };
  for (const auto& s : scripts) {
    std::ofstream(dir / "s.txt", std::ios::binary) << s.text;
    EXPECT_EQ(run("--headless --script " + (dir / "s.txt").string(), err), 2) << s.what;
    EXPECT_NE(err.find(s.says), std::string::npos) << s.what << ": " << err;
  }
}

TEST_F(OutputSafetyTest, AHeadlessBattleKeepsTheSpidersLinesOffTheTerminal) {
  std::string err;
  const std::string run9 =
      "--headless --tollgate 9 --autoplay-until 9 --seed 3 --clock 1700000000 --frames 2400";
  // The exit code is left unchecked, as only the error text matters. The same arguments with
  // --verbose must then print the line, or its absence here would prove nothing.
  run(run9, err);
  EXPECT_EQ(err.find("v.x:"), std::string::npos) << err.substr(0, 2000);
  run(run9 + " --verbose", err);
  EXPECT_NE(err.find("v.x:"), std::string::npos)
      << "the spider never jumped: the case shows nothing";
}

}  // namespace

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  // Having xvfb-run installed is not enough, so a trivial command is run under it to see that a
  // display really comes up.
  return std::system("xvfb-run -a true >/dev/null 2>&1") == 0;
}

TEST_F(OutputSafetyTest, AWindowedScreenshotThatCannotBeWrittenFailsTheRun) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  const fs::path full = dir / "full";
  if (!makeDevice(full, 7)) GTEST_SKIP() << "cannot make a device node here (not root?)";
  std::string err;
  EXPECT_EQ(run("--frames 10 --screenshot " + full.string(), err, "xvfb-run -a"), 1) << err;
  EXPECT_NE(err.find("screenshot: cannot write"), std::string::npos) << err;
  EXPECT_EQ(run("--frames 10 --screenshot 5:" + full.string(), err, "xvfb-run -a"), 1) << err;
  // The same picture into a file is written and is a PNG.
  EXPECT_EQ(run("--frames 10 --screenshot " + (dir / "shot.png").string(), err, "xvfb-run -a"), 0)
      << err;
  // A PNG file begins with the byte 0x89 and then the letters PNG, hence the start at 1.
  EXPECT_EQ(slurp(dir / "shot.png").substr(1, 3), "PNG");
}

TEST_F(OutputSafetyTest, AWindowedRunStoppedBySigtermReportsTheSignal) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  const fs::path errPath = dir / "err.txt";
  // The single quotes keep $!, $p and $? for the inner shell. It starts the game in the
  // background, signals that process directly and passes on the result of wait, which is 143 for a
  // SIGTERM. The game's errors go to their own file because the rest of the output is discarded.
  const std::string cmd =
      "xvfb-run -a sh -c 'SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + (dir / "config").string() +
      " " + kExe + " --content " + kContent + " --data-dir " + data.string() +
      " --frames 100000 2>" + errPath.string() +
      " & p=$!; sleep 3; kill -TERM $p; wait $p; exit $?' >/dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 128 + SIGTERM) << slurp(errPath);
  EXPECT_NE(slurp(errPath).find("stopped by SIGTERM"), std::string::npos) << slurp(errPath);
}

}  // namespace
