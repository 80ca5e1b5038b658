// The map in a real window under Xvfb, from a fresh save and from a save some tollgates in:
// what the renderer draws per frame, from the program's own tally (a verbose run's "render:"
// line for the screen), must go in few batches. The locked tollgates draw by kind, their
// numbers from one text sheet, the sheet's small frames from one page: one batch for each
// kind rather than three for each tollgate.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  int rc = std::system("xvfb-run -a true >/dev/null 2>&1");
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

struct Tally {
  double quads = 0, batches = 0;
};

// Runs the program to the map and back out; false (with the log) when it fails or does not
// say what the map drew.
bool mapTally(const fs::path& dir, const std::string& save, Tally& out, std::string& log) {
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  if (!save.empty()) fs::copy_file(save, dir / "data" / "settings.txt");
  std::ofstream(dir / "map.txt") << "at 160 tap play\n";
  const std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  const std::string cmd =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
      (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' " + exe +
      " --verbose --mute --clock 1700000000 --seed 7 --frames 400 --script " +
      (dir / "map.txt").string() + " --data-dir " + (dir / "data").string() + " > " +
      (dir / "log.txt").string() + " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(dir / "log.txt");
  log.assign(std::istreambuf_iterator<char>(in), {});
  std::smatch m;
  static const std::regex line(
      R"(render: MapScene, \d+ frames, per frame ([0-9.]+) quads, [0-9.]+ pieces in ([0-9.]+) batches)");
  if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || !std::regex_search(log, m, line)) return false;
  out.quads = std::stod(m[1]);
  out.batches = std::stod(m[2]);
  return true;
}

TEST(MapBatchesTest, TheMapGoesInFewBatchesFreshOrSomeTollgatesIn) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  const fs::path dir = fs::temp_directory_path() / ("mb-map-batches-" + std::to_string(getpid()));
  const std::string progress = std::string(MB_SOURCE_DIR) + "/docs/screenshots/tour-map.save";
  for (const std::string& save : {std::string(), progress}) {
    SCOPED_TRACE(save.empty() ? "fresh save" : save);
    Tally tally;
    std::string log;
    ASSERT_TRUE(mapTally(dir, save, tally, log)) << log;
    // The whole map is drawn: the picture, the 44 tollgates with their numbers and locks.
    EXPECT_GT(tally.quads, 120);
    // Its first frames draw before the sheet's frames share a page: the mean holds them.
    EXPECT_LE(tally.batches, 30) << log;
  }
  fs::remove_all(dir);
}

}  // namespace
